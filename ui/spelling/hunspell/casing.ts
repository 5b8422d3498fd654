// Letter-case helpers shared by the engine and its suggestions.

/** Upper-cases the first character (code point) of a word. */
export function capitalise(word: string): string {
  if (word === '') return word;
  const first = String.fromCodePoint(word.codePointAt(0)!);
  return first.toUpperCase() + word.slice(first.length);
}

/** True for a character that is a capital letter. */
export function isCapital(ch: string): boolean {
  return ch !== ch.toLowerCase() && ch === ch.toUpperCase();
}
