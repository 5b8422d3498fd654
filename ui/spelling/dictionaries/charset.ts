// Character sets of dictionary files: the `SET` line of an affix file, the first line of a
// MyThes thesaurus, and decoding with the fallbacks that old dictionaries need.

const LATIN1 = new TextDecoder('latin1');

/** The canonical label of a character-set name as dictionaries write it. */
export function normaliseCharset(name: string): string {
  const n = name.trim().toLowerCase();
  if (n === '' || n === 'utf8') return 'utf-8';
  let m = /^iso-?8859-?(\d+)$/.exec(n);
  if (m) return `iso-8859-${m[1]}`;
  m = /^(?:microsoft-)?cp-?(\d{3,4})$/.exec(n);
  if (m) return `windows-${m[1]}`;
  if (n === 'tis620') return 'tis-620';
  return n;
}

/** Reads bytes as Latin-1 (every byte one character), for sniffing headers. */
export function latin1(bytes: Uint8Array, limit = bytes.length): string {
  return LATIN1.decode(bytes.subarray(0, limit));
}

/** The character set named by the `SET` line among the first 8000 bytes of an affix file. */
export function affixCharset(aff: Uint8Array): string {
  const m = /^[ \t]*SET[ \t]+(\S+)/m.exec(latin1(aff, 8000));
  return m ? normaliseCharset(m[1]) : 'utf-8';
}

/** The character set on the first line of a MyThes thesaurus (UTF-8 when empty). */
export function mythesCharset(dat: Uint8Array): string {
  const first = latin1(dat, 40).split(/\r?\n/)[0].trim();
  return normaliseCharset(first);
}

// 0x80–0x9F of Windows-1252; some runtimes decode that label as plain Latin-1.
const CP1252_HIGH =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

function decodeWindows1252(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    const chunk = bytes.subarray(i, i + 8192);
    out += Array.from(chunk, (b) => (b >= 0x80 && b < 0xa0 ? CP1252_HIGH[b - 0x80] : String.fromCharCode(b))).join('');
  }
  return out;
}

/** Where a byte that is not part of valid UTF-8 goes: a private-use character that keeps it. */
export const ESCAPED_BYTE_BASE = 0xf700;

/** Length of the valid UTF-8 sequence starting at `i`, or 0. */
function sequenceLength(bytes: Uint8Array, i: number): number {
  const b = bytes[i];
  const need = b >= 0xc2 && b <= 0xdf ? 1 : b >= 0xe0 && b <= 0xef ? 2 : b >= 0xf0 && b <= 0xf4 ? 3 : -1;
  if (need < 0 || i + need >= bytes.length) return 0;
  for (let k = 1; k <= need; k++) if ((bytes[i + k] & 0xc0) !== 0x80) return 0;
  const b1 = bytes[i + 1];
  if (b === 0xe0 && b1 < 0xa0) return 0;
  if (b === 0xed && b1 >= 0xa0) return 0;
  if (b === 0xf0 && b1 < 0x90) return 0;
  if (b === 0xf4 && b1 >= 0x90) return 0;
  return need + 1;
}

/**
 * UTF-8 with stray bytes: some affix files are UTF-8 text whose one-character flags are
 * single bytes above 127. Each stray byte becomes a private-use character that the flag
 * reader turns back into the byte. Null when the bytes are mostly not UTF-8 at all.
 */
function decodeUtf8KeepingBytes(bytes: Uint8Array): string | null {
  const parts: string[] = [];
  let units: number[] = [];
  let valid = 0;
  let stray = 0;
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    if (b < 0x80) {
      units.push(b);
      i++;
    } else {
      const length = sequenceLength(bytes, i);
      if (length === 0) {
        units.push(ESCAPED_BYTE_BASE + b);
        stray++;
        i++;
      } else {
        valid++;
        let cp = b & (0xff >> (length + 1));
        for (let k = 1; k < length; k++) cp = (cp << 6) | (bytes[i + k] & 0x3f);
        if (cp >= 0x10000) units.push(0xd800 + ((cp - 0x10000) >> 10), 0xdc00 + ((cp - 0x10000) & 0x3ff));
        else units.push(cp);
        i += length;
      }
    }
    if (units.length >= 8192) {
      parts.push(String.fromCharCode(...units));
      units = [];
    }
  }
  parts.push(String.fromCharCode(...units));
  return valid >= stray ? parts.join('') : null;
}

const WINDOWS_1252_LABELS = new Set(['windows-1252', 'iso-8859-1', 'latin1', 'ascii', 'us-ascii', 'cp1252']);

function tryDecode(bytes: Uint8Array, label: string): string | null {
  try {
    return new TextDecoder(label, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/**
 * Decodes dictionary bytes. UTF-8 with a few stray bytes keeps them (see above); bytes that
 * are mostly not UTF-8 fall back to Windows-1252; another set
 * that cannot be decoded falls back to UTF-8. A byte-order mark chooses UTF-16 and is removed.
 */
export function decodeText(bytes: Uint8Array, charset: string): string {
  let text: string | null = null;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) text = tryDecode(bytes, 'utf-16le');
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = tryDecode(bytes, 'utf-16be');
  if (text === null) {
    const label = normaliseCharset(charset);
    if (label === 'utf-8') text = tryDecode(bytes, 'utf-8') ?? decodeUtf8KeepingBytes(bytes) ?? decodeWindows1252(bytes);
    else if (WINDOWS_1252_LABELS.has(label)) text = decodeWindows1252(bytes);
    else text = tryDecode(bytes, label) ?? new TextDecoder('utf-8').decode(bytes);
  }
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}
