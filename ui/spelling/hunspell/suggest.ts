// Suggestions for a misspelt word: replacement pairs first, then single edits tried in a
// fixed order until enough pass the check or the time budget runs out.

import { capitalise, isCapital } from './casing';

export interface SuggestOptions {
  /** Most suggestions returned; 6 by default. */
  max?: number;
  /** Time allowed for the edit candidates, in milliseconds; 120 by default. */
  budgetMs?: number;
  /** Clock in milliseconds (tests replace it). */
  now?: () => number;
}

export interface SuggestSource {
  check(word: string): boolean;
  rep: ReadonlyArray<readonly [string, string]>;
  tryChars: string;
}

export const DEFAULT_TRY = 'esianrtolcdupmghbfvkwzxyjq';
const DEFAULT_MAX = 6;
const DEFAULT_BUDGET_MS = 120;

function hasInnerCapital(chars: readonly string[]): boolean {
  for (let i = 1; i < chars.length; i++) if (isCapital(chars[i])) return true;
  return false;
}

function uniqueChars(text: string): string[] {
  return [...new Set(Array.from(text))];
}

/** Replacement candidates: each occurrence of each pair's first text, replaced. */
function* replacements(word: string, rep: ReadonlyArray<readonly [string, string]>): Generator<string> {
  for (const [from, to] of rep) {
    // `^` and `$` tie a pair to the start or the end of the word.
    const atStart = from.startsWith('^');
    const atEnd = from.endsWith('$') && from.length > 1;
    const text = from.slice(atStart ? 1 : 0, atEnd ? -1 : undefined);
    if (text === '') continue;
    let at = word.indexOf(text);
    while (at >= 0) {
      if ((!atStart || at === 0) && (!atEnd || at + text.length === word.length)) {
        yield word.slice(0, at) + to + word.slice(at + text.length);
      }
      at = word.indexOf(text, at + 1);
    }
  }
}

/** Single-edit candidates in their fixed order. */
function* edits(chars: readonly string[], tryChars: readonly string[]): Generator<string> {
  const n = chars.length;
  for (let i = 0; i + 1 < n; i++) {
    if (chars[i] === chars[i + 1]) continue;
    yield [...chars.slice(0, i), chars[i + 1], chars[i], ...chars.slice(i + 2)].join('');
  }
  for (let i = 0; i < n; i++) yield [...chars.slice(0, i), ...chars.slice(i + 1)].join('');
  for (let i = 0; i < n; i++) {
    const head = chars.slice(0, i).join('');
    const tail = chars.slice(i + 1).join('');
    for (const t of tryChars) if (t !== chars[i]) yield head + t + tail;
  }
  for (let i = 0; i <= n; i++) {
    const head = chars.slice(0, i).join('');
    const tail = chars.slice(i).join('');
    for (const t of tryChars) yield head + t + tail;
  }
  for (let i = 3; i <= n - 3; i++) yield `${chars.slice(0, i).join('')} ${chars.slice(i).join('')}`;
}

/** Up to `max` corrections of `word`, in the order they were found. */
export function suggestWords(word: string, source: SuggestSource, options: SuggestOptions = {}): string[] {
  const max = options.max ?? DEFAULT_MAX;
  const budget = options.budgetMs ?? DEFAULT_BUDGET_MS;
  const now = options.now ?? (() => performance.now());
  const chars = Array.from(word);
  if (chars.length === 0 || max <= 0) return [];

  const keepCapitals = hasInnerCapital(chars);
  const initialCapital = isCapital(chars[0]);
  const taken: string[] = [];
  const seen = new Set<string>([word]);

  const accepts = (candidate: string): boolean => {
    if (candidate.includes(' ')) {
      const parts = candidate.split(' ');
      return parts.length === 2 && parts.every((part) => Array.from(part).length > 1 && source.check(part));
    }
    return source.check(candidate);
  };

  const consider = (candidate: string): void => {
    if (candidate === '' || candidate.startsWith('-') || candidate.endsWith('-') || seen.has(candidate)) return;
    seen.add(candidate);
    // Capitals the user did not type are not offered.
    if (!keepCapitals && hasInnerCapital(Array.from(candidate))) return;
    if (accepts(candidate)) {
      const shown = initialCapital ? capitalise(candidate) : candidate;
      if (!taken.includes(shown)) taken.push(shown);
    }
  };

  for (const candidate of replacements(word, source.rep)) {
    if (taken.length >= max) return taken;
    consider(candidate);
  }

  const tryChars = uniqueChars((source.tryChars || DEFAULT_TRY).toLowerCase() + word.toLowerCase());
  const deadline = now() + budget;
  for (const candidate of edits(chars, tryChars)) {
    // One check can take a while in a compounding language, so the clock is read every time.
    if (taken.length >= max || now() > deadline) break;
    consider(candidate);
  }
  return taken.slice(0, max);
}
