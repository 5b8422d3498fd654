// Numbers typed by the user, read with the decimal comma or dot of the interface language.

export type NumberReading = { ok: true; value: number } | { ok: false; error: 'empty' | 'invalid' | 'range' };

const bidiMarks = /[\u200e\u200f\u061c]/g;
const spaces = /[\s\u00a0\u202f]/;

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function separators(locale: string): { decimal: string; group: string } {
  const parts = new Intl.NumberFormat(locale).formatToParts(1234567.5);
  return {
    decimal: parts.find((p) => p.type === 'decimal')?.value ?? '.',
    group: parts.find((p) => p.type === 'group')?.value ?? ',',
  };
}

/** Arabic-Indic and Persian digits to ASCII ones. */
function asciiDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (d) => String((d.charCodeAt(0) & 0xf) % 10));
}

/**
 * The number in `text` as written in `locale`: the locale's decimal separator or a dot, and
 * the locale's digit grouping ("1.234,5" in Italian). Null for anything else, blank included.
 */
export function parseLocaleNumber(text: string, locale: string): number | null {
  const { decimal, group } = separators(locale);
  // The Arabic decimal and group signs stand for the locale's, whichever digits it prints.
  const trimmed = asciiDigits(text.replace(bidiMarks, '').trim())
    .replace(/^\u2212/, '-')
    .replace(/\u066b/g, decimal)
    .replace(/\u066c/g, group);
  const sign = /^[-+]/.test(trimmed) ? trimmed[0] : '';
  const body = trimmed.slice(sign.length);
  if (!/\d/.test(body)) return null;
  const decimals = escape(decimal);
  const groups = spaces.test(group) ? '[\\s\\u00a0\\u202f]' : escape(group);
  const readAs = (digits: string, fraction: string | undefined) => Number(`${sign}${digits || '0'}.${fraction || '0'}`);
  const grouped = new RegExp(`^(\\d{1,3}(?:${groups}\\d{3})+)(?:${decimals}(\\d*))?$`).exec(body);
  if (grouped) return readAs(grouped[1].replace(new RegExp(groups, 'g'), ''), grouped[2]);
  const plain = new RegExp(`^(\\d*)(?:${decimals}(\\d*))?$`).exec(body) ?? /^(\d*)(?:\.(\d*))?$/.exec(body);
  return plain ? readAs(plain[1], plain[2]) : null;
}

/** Reads a typed number and checks it against a range; out of range is an error, never clamped. */
export function readNumber(text: string, locale: string, range: { min?: number; max?: number } = {}): NumberReading {
  if (text.trim() === '') return { ok: false, error: 'empty' };
  const value = parseLocaleNumber(text, locale);
  if (value === null || !Number.isFinite(value)) return { ok: false, error: 'invalid' };
  if ((range.min !== undefined && value < range.min) || (range.max !== undefined && value > range.max)) {
    return { ok: false, error: 'range' };
  }
  return { ok: true, value };
}

/** A number as an input shows it in `locale`, so that `parseLocaleNumber` reads it back. */
export function formatLocaleNumber(value: number, locale: string): string {
  return new Intl.NumberFormat(locale, { maximumFractionDigits: 6 }).format(value);
}
