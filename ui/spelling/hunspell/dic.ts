// Reading a Hunspell word file (.dic) into a map from word to its flag sets, one set per
// line that gives the word (homonyms keep separate sets).

import type { FlagTable } from './flags';

export interface WordFileEntry {
  readonly word: string;
  /** The flag field as written after `/`, or empty. */
  readonly flags: string;
}

/** Splits one line of a word file into its word (escapes resolved) and flag field. */
export function splitWordLine(line: string): WordFileEntry {
  let end = 0;
  while (end < line.length) {
    const c = line.charCodeAt(end);
    if (c === 0x2f /* / */ || c === 0x09 || c === 0x20 || c === 0x5c /* \\ */) break;
    end++;
  }
  let word: string;
  if (end < line.length && line.charCodeAt(end) === 0x5c) {
    // Escapes are rare: resolve them the slow way.
    word = line.slice(0, end);
    for (; end < line.length; end++) {
      const ch = line[end];
      if (ch === '\\' && end + 1 < line.length) word += line[++end];
      else if (ch === '/' || ch === '\t' || ch === ' ') break;
      else word += ch;
    }
  } else {
    word = line.slice(0, end);
  }
  if (end >= line.length || line[end] !== '/') return { word, flags: '' };
  let flagsEnd = end + 1;
  while (flagsEnd < line.length && line[flagsEnd] !== '\t' && line[flagsEnd] !== ' ') flagsEnd++;
  return { word, flags: line.slice(end + 1, flagsEnd) };
}

/**
 * Reads a word file. `normalise` applies the affix file's conversions and ignored characters.
 * Returns the words and the number of entries read.
 */
export function parseWordFile(
  text: string,
  flags: FlagTable,
  normalise: (word: string) => string,
): { words: Map<string, string[]>; count: number } {
  const words = new Map<string, string[]>();
  let count = 0;
  let start = 0;
  let first = true;
  const length = text.length;
  while (start <= length) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = length;
    let line = text.slice(start, end);
    start = end + 1;
    if (line.endsWith('\r')) line = line.slice(0, -1);
    if (first) {
      first = false;
      if (/^\s*\d+\s*$/.test(line)) continue;
    }
    if (line === '' || line[0] === '\t' || line[0] === '#') continue;
    const entry = splitWordLine(line);
    const word = normalise(entry.word);
    if (word === '') continue;
    const set = flags.parse(entry.flags);
    const sets = words.get(word);
    if (sets) sets.push(set);
    else words.set(word, [set]);
    count++;
  }
  return { words, count };
}
