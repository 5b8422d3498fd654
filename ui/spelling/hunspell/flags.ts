// Flags of an affix file. Whatever the file's flag mode, every distinct flag gets a small
// number, and a flag set is kept as a string of one UTF-16 unit per flag. A set test is then
// a plain `indexOf`, and a dictionary of a hundred thousand words stays compact.

export type FlagMode = 'char' | 'long' | 'num' | 'utf8';

/** The flag mode named by a `FLAG` line's value. */
export function flagModeOf(value: string | undefined): FlagMode {
  switch ((value ?? '').toLowerCase()) {
    case 'long':
      return 'long';
    case 'num':
      return 'num';
    case 'utf-8':
    case 'utf8':
      return 'utf8';
    default:
      return 'char';
  }
}

const ENCODER = new TextEncoder();

/**
 * One-character flags are bytes: a character beyond ASCII is as many flags as its UTF-8
 * bytes, and a stray byte the decoder kept as a private-use character is that byte again.
 */
function charFlags(field: string): string[] {
  const out: string[] = [];
  for (const ch of field) {
    const cp = ch.codePointAt(0)!;
    if (cp < 0x80) out.push(ch);
    else if (cp >= 0xf780 && cp <= 0xf7ff) out.push(String.fromCharCode(cp - 0xf700));
    else for (const byte of ENCODER.encode(ch)) out.push(String.fromCharCode(byte));
  }
  return out;
}

export class FlagTable {
  private readonly ids = new Map<string, string>();
  private readonly fieldCache = new Map<string, string>();
  /** Flag sets defined by `AF` lines, numbered from 1. */
  readonly aliases: string[] = [];

  constructor(readonly mode: FlagMode) {}

  /** Every flag seen, with its code (to store the table). */
  entries(): Array<[string, string]> {
    return [...this.ids];
  }

  /** A table with the flags of `entries()` (aliases are already resolved in stored sets). */
  static restore(mode: FlagMode, entries: ReadonlyArray<readonly [string, string]>): FlagTable {
    const table = new FlagTable(mode);
    for (const [flag, code] of entries) table.ids.set(flag, code);
    return table;
  }

  /** The internal one-unit code of a flag as written in the file. */
  code(flag: string): string {
    let code = this.ids.get(flag);
    if (code === undefined) {
      // Codes start at 1 and stay below the surrogate range for any real file.
      code = String.fromCharCode(this.ids.size + 1);
      this.ids.set(flag, code);
    }
    return code;
  }

  /** The code of a flag when it was ever seen, else a code no set contains. */
  lookup(flag: string): string {
    return this.ids.get(flag) ?? '\u0000';
  }

  /** Splits a flag field into flags by the mode, without aliases. */
  split(field: string): string[] {
    switch (this.mode) {
      case 'long': {
        const out: string[] = [];
        // An odd last character is not a flag; the sound pairs before it still count.
        for (let i = 0; i + 1 < field.length; i += 2) out.push(field.slice(i, i + 2));
        return out;
      }
      case 'num':
        return field
          .split(',')
          .map((part) => part.trim())
          .filter((part) => /^\d+$/.test(part) && Number(part) < 65510);
      case 'utf8':
        return Array.from(field);
      default:
        return charFlags(field);
    }
  }

  /** The set of a flag field of a word or an affix rule: a number refers to an `AF` alias. */
  parse(field: string): string {
    if (field === '') return '';
    let set = this.fieldCache.get(field);
    if (set !== undefined) return set;
    if (this.aliases.length > 0 && /^\d+$/.test(field)) {
      set = this.aliases[Number(field) - 1] ?? '';
    } else {
      set = this.parseFlags(field);
    }
    this.fieldCache.set(field, set);
    return set;
  }

  /** The set of a flag field read without aliases (an `AF` line itself). */
  parseFlags(field: string): string {
    let set = '';
    for (const flag of this.split(field)) {
      const code = this.code(flag);
      if (!set.includes(code)) set += code;
    }
    return set;
  }

  /** One flag given by a special-flag line (`FORBIDDENWORD !`), or null when the value has none. */
  single(value: string | undefined): string | null {
    if (value === undefined) return null;
    const flags = this.split(value);
    return flags.length > 0 ? this.code(flags[0]) : null;
  }
}
