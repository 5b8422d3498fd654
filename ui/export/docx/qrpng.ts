// QR codes for the Word file as small PNG files (black on white), written without a canvas
// so the export works the same everywhere: one bit per pixel, stored (uncompressed) deflate.

import { qrMatrix } from '../qr';

const quiet = 2;

let crcTable: Uint32Array | null = null;

function crc32(bytes: Uint8Array): number {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function adler32(bytes: Uint8Array): number {
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

const u32 = (value: number) => [(value >>> 24) & 255, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];

function chunk(type: string, data: Uint8Array): number[] {
  const body = new Uint8Array(4 + data.length);
  for (let i = 0; i < 4; i++) body[i] = type.charCodeAt(i);
  body.set(data, 4);
  return [...u32(data.length), ...body, ...u32(crc32(body))];
}

/** A zlib stream of stored blocks (at most 65535 bytes each). */
function zlibStored(raw: Uint8Array): Uint8Array {
  const out: number[] = [0x78, 0x01];
  for (let offset = 0; offset < raw.length || offset === 0; offset += 65535) {
    const block = raw.subarray(offset, offset + 65535);
    const last = offset + 65535 >= raw.length ? 1 : 0;
    out.push(last, block.length & 255, block.length >>> 8, ~block.length & 255, (~block.length >>> 8) & 255, ...block);
    if (raw.length === 0) break;
  }
  out.push(...u32(adler32(raw)));
  return new Uint8Array(out);
}

/** A 1-bit greyscale PNG of `rows` (true = black) of `size` × `size` pixels. */
export function bitmapPng(size: number, isBlack: (x: number, y: number) => boolean): Uint8Array {
  const stride = Math.ceil(size / 8);
  const raw = new Uint8Array((stride + 1) * size);
  for (let y = 0; y < size; y++) {
    const row = y * (stride + 1);
    for (let x = 0; x < size; x++) {
      // In greyscale 0 is black: white pixels set their bit.
      if (!isBlack(x, y)) raw[row + 1 + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  const header = new Uint8Array([...u32(size), ...u32(size), 1, 0, 0, 0, 0]);
  return new Uint8Array([
    0x89,
    0x50,
    0x4e,
    0x47,
    0x0d,
    0x0a,
    0x1a,
    0x0a,
    ...chunk('IHDR', header),
    ...chunk('IDAT', zlibStored(raw)),
    ...chunk('IEND', new Uint8Array(0)),
  ]);
}

/** The QR code of an address as a `size` × `size` PNG with a quiet zone of two modules. */
export function qrPng(address: string, size = 360): Uint8Array {
  const matrix = qrMatrix(address);
  const modules = matrix.length + 2 * quiet;
  return bitmapPng(size, (x, y) => {
    const row = Math.floor((y * modules) / size) - quiet;
    const col = Math.floor((x * modules) / size) - quiet;
    return row >= 0 && col >= 0 && row < matrix.length && col < matrix.length && matrix[row][col];
  });
}
