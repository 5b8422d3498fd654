// Cleaning the alternatives offered for a repetition, and writing the chosen one.

const MAX_SHOWN = 8;
const MAX_LENGTH = 80;

/**
 * Alternatives as shown: trimmed, without empty ones, the word itself, those already used for
 * this key or 80 characters and longer, without case-insensitive repeats, at most 8.
 */
export function cleanAlternatives(candidates: readonly string[], key: string, used: ReadonlySet<string> = new Set()): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const raw of candidates) {
    const value = raw.trim();
    const lower = value.toLowerCase();
    if (value === '' || lower === key.toLowerCase() || used.has(lower) || value.length >= MAX_LENGTH || seen.has(lower)) continue;
    seen.add(lower);
    out.push(value);
    if (out.length === MAX_SHOWN) break;
  }
  return out;
}

/** The replacement as written in place of `original`: capitalised when the original starts with a capital. */
export function matchCapital(replacement: string, original: string): string {
  const first = original.charAt(0);
  if (first === '' || first === first.toLowerCase() || first !== first.toUpperCase()) return replacement;
  return replacement.charAt(0).toUpperCase() + replacement.slice(1);
}
