// Images given as data addresses, written as files of a package (ODT pictures, EPUB
// images): decoded, stored once however often they are used, and measured.

export interface DataImage {
  mime: string;
  /** The encoded part after the comma, as written in the address. */
  payload: string;
  base64: boolean;
}

/** The parts of a data address, or null for any other address. */
export function parseDataUrl(src: string): DataImage | null {
  const trimmed = src.trim();
  if (!/^data:/i.test(trimmed)) return null;
  const comma = trimmed.indexOf(',');
  if (comma < 0) return null;
  const header = trimmed.slice(5, comma).split(';');
  let mime = (header[0] || 'text/plain').trim().toLowerCase();
  if (mime === 'image/jpg' || mime === 'image/pjpeg') mime = 'image/jpeg';
  const base64 = header.slice(1).some((part) => part.trim().toLowerCase() === 'base64');
  return { mime, payload: trimmed.slice(comma + 1), base64 };
}

const base64Values = (() => {
  const table = new Int16Array(128).fill(-1);
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; i < alphabet.length; i++) table[alphabet.charCodeAt(i)] = i;
  // The URL-safe alphabet decodes too.
  table['-'.charCodeAt(0)] = 62;
  table['_'.charCodeAt(0)] = 63;
  return table;
})();

/** Base64 to bytes; characters outside the alphabet (white space, padding) are skipped. */
export function decodeBase64(text: string): Uint8Array {
  const out = new Uint8Array(Math.floor((text.length * 3) / 4) + 3);
  let length = 0;
  let buffer = 0;
  let bits = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? base64Values[code] : -1;
    if (value < 0) continue;
    buffer = ((buffer << 6) | value) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[length++] = (buffer >> bits) & 0xff;
    }
  }
  return out.subarray(0, length);
}

/** The bytes of a data address. */
export function dataImageBytes(image: DataImage): Uint8Array {
  if (image.base64) return decodeBase64(image.payload);
  let text: string;
  try {
    text = decodeURIComponent(image.payload);
  } catch {
    text = image.payload;
  }
  return new TextEncoder().encode(text);
}

const extensions: Record<string, string> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/gif': 'gif',
  'image/webp': 'webp',
  'image/svg+xml': 'svg',
};

/** File extension of an image type: the usual one, else the subtype without "+xml". */
export function imageExtension(mime: string): string {
  const known = extensions[mime];
  if (known) return known;
  const subtype = mime.split('/')[1] ?? 'bin';
  return subtype.replace(/\+xml$/, '').replace(/[^a-z0-9.-]/g, '') || 'bin';
}

export interface StoredImage {
  /** Running number from 1. */
  number: number;
  /** "img-3.png" */
  name: string;
  mime: string;
  bytes: Uint8Array;
}

/**
 * The images of one package. Identical images (same type, same first 64 encoded characters,
 * same length) share one file.
 */
export class ImageStore {
  private readonly byKey = new Map<string, StoredImage>();
  readonly images: StoredImage[] = [];

  constructor(private readonly naming: (number: number, mime: string) => string = (n, mime) => `img-${n}.${imageExtension(mime)}`) {}

  /** The stored file of a data address (added on first use), or null for another address. */
  add(src: string): StoredImage | null {
    const image = parseDataUrl(src);
    if (!image || !image.mime.startsWith('image/')) return null;
    const key = `${image.mime} ${image.payload.length} ${image.payload.slice(0, 64)}`;
    const known = this.byKey.get(key);
    if (known) return known;
    const number = this.images.length + 1;
    const stored = { number, name: this.naming(number, image.mime), mime: image.mime, bytes: dataImageBytes(image) };
    this.byKey.set(key, stored);
    this.images.push(stored);
    return stored;
  }
}

/**
 * Width and height of an image from its file header (PNG, GIF, JPEG, the `viewBox` of an
 * SVG in its first 400 bytes), or null when they cannot be read.
 */
export function imageSize(bytes: Uint8Array, mime: string): { width: number; height: number } | null {
  const be32 = (at: number) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
  const be16 = (at: number) => (bytes[at] << 8) | bytes[at + 1];
  const valid = (width: number, height: number) => (width > 0 && height > 0 ? { width, height } : null);
  if (mime === 'image/png' && bytes.length >= 24) return valid(be32(16), be32(20));
  if (mime === 'image/gif' && bytes.length >= 10) return valid(bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8));
  if (mime === 'image/jpeg') {
    let at = 2;
    while (at + 9 < bytes.length) {
      if (bytes[at] !== 0xff) {
        at++;
        continue;
      }
      const marker = bytes[at + 1];
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
        return valid(be16(at + 7), be16(at + 5));
      if (marker === 0xff || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd9)) {
        at += marker === 0xff ? 1 : 2;
        continue;
      }
      at += 2 + be16(at + 2);
    }
    return null;
  }
  if (mime === 'image/svg+xml') {
    const head = new TextDecoder().decode(bytes.subarray(0, 400));
    const match = /viewBox\s*=\s*["']\s*[-\d.eE+]+[\s,]+[-\d.eE+]+[\s,]+([\d.eE+]+)[\s,]+([\d.eE+]+)/.exec(head);
    return match ? valid(Number(match[1]), Number(match[2])) : null;
  }
  return null;
}
