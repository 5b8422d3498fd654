// A compact sRGB IEC61966-2.1 display profile (ICC version 2.1), built from the standard's
// primaries (adapted to D50) and its tone curve, sampled. PDF/A output intents embed it.

const s15Fixed16 = (value: number) => Math.round(value * 65536) | 0;

class Writer {
  private readonly bytes: number[] = [];
  get length() {
    return this.bytes.length;
  }
  u8(value: number) {
    this.bytes.push(value & 0xff);
  }
  u16(value: number) {
    this.u8(value >>> 8);
    this.u8(value);
  }
  u32(value: number) {
    this.u16(value >>> 16);
    this.u16(value & 0xffff);
  }
  ascii(text: string) {
    for (const ch of text) this.u8(ch.charCodeAt(0));
  }
  zeros(n: number) {
    for (let i = 0; i < n; i++) this.u8(0);
  }
  pad4() {
    while (this.bytes.length % 4) this.u8(0);
  }
  fixed(value: number) {
    this.u32(s15Fixed16(value) >>> 0);
  }
  result(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }
}

function xyzTag(x: number, y: number, z: number): Uint8Array {
  const w = new Writer();
  w.ascii('XYZ ');
  w.zeros(4);
  w.fixed(x);
  w.fixed(y);
  w.fixed(z);
  return w.result();
}

function textDescription(text: string): Uint8Array {
  const w = new Writer();
  w.ascii('desc');
  w.zeros(4);
  w.u32(text.length + 1);
  w.ascii(text);
  w.u8(0);
  w.zeros(4); // Unicode language code
  w.zeros(4); // Unicode count
  w.zeros(2); // ScriptCode code
  w.u8(0); // ScriptCode count
  w.zeros(67);
  return w.result();
}

function textTag(text: string): Uint8Array {
  const w = new Writer();
  w.ascii('text');
  w.zeros(4);
  w.ascii(text);
  w.u8(0);
  return w.result();
}

/** The sRGB transfer function, from encoded to linear light. */
export function srgbToLinear(v: number): number {
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
}

function curveTag(points: number): Uint8Array {
  const w = new Writer();
  w.ascii('curv');
  w.zeros(4);
  w.u32(points);
  for (let i = 0; i < points; i++) w.u16(Math.round(srgbToLinear(i / (points - 1)) * 65535));
  return w.result();
}

let cached: Uint8Array | null = null;

/** The profile's bytes. */
export function srgbProfile(): Uint8Array {
  if (cached) return cached;
  const curve = curveTag(64);
  const tags: Array<[string, Uint8Array]> = [
    ['desc', textDescription('sRGB IEC61966-2.1')],
    ['cprt', textTag('No copyright, use freely')],
    ['wtpt', xyzTag(0.9642, 1.0, 0.8249)],
    ['rXYZ', xyzTag(0.4360747, 0.2225045, 0.0139322)],
    ['gXYZ', xyzTag(0.3850649, 0.7168786, 0.0971045)],
    ['bXYZ', xyzTag(0.1430804, 0.0606169, 0.7141733)],
    ['rTRC', curve],
    ['gTRC', curve],
    ['bTRC', curve],
  ];
  // Tag data follows the header and the tag table; the three curves share one copy.
  const tableSize = 4 + tags.length * 12;
  let offset = 128 + tableSize;
  const placed = new Map<Uint8Array, number>();
  const entries: Array<[string, number, number]> = [];
  const data: Uint8Array[] = [];
  for (const [signature, bytes] of tags) {
    let at = placed.get(bytes);
    if (at === undefined) {
      at = offset;
      placed.set(bytes, at);
      data.push(bytes);
      const padded = bytes.length + ((4 - (bytes.length % 4)) % 4);
      if (padded !== bytes.length) data.push(new Uint8Array(padded - bytes.length));
      offset += padded;
    }
    entries.push([signature, at, bytes.length]);
  }
  const size = offset;
  const w = new Writer();
  w.u32(size);
  w.zeros(4); // preferred CMM
  w.u32(0x02100000); // version 2.1
  w.ascii('mntr');
  w.ascii('RGB ');
  w.ascii('XYZ ');
  for (const part of [2024, 1, 1, 0, 0, 0]) w.u16(part);
  w.ascii('acsp');
  w.zeros(4); // platform
  w.zeros(4); // flags
  w.zeros(4); // manufacturer
  w.zeros(4); // model
  w.zeros(8); // attributes
  w.u32(0); // perceptual intent
  w.fixed(0.9642);
  w.fixed(1.0);
  w.fixed(0.8249);
  w.zeros(4); // creator
  w.zeros(44); // profile id and reserved bytes
  w.u32(tags.length);
  for (const [signature, at, length] of entries) {
    w.ascii(signature);
    w.u32(at);
    w.u32(length);
  }
  const head = w.result();
  const out = new Uint8Array(size);
  out.set(head, 0);
  let at = head.length;
  for (const chunk of data) {
    out.set(chunk, at);
    at += chunk.length;
  }
  cached = out;
  return out;
}
