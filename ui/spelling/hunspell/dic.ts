// Reading a Hunspell word file (.dic) into a map from word to its flag sets, one set per
// line that gives the word (homonyms keep separate sets).

import type { FlagTable } from './flags';

export interface WordFileEntry {
  readonly word: string;
  /** The flag field as written after `/`, or empty. */
  readonly flags: string;
}

/** Where the morphological fields of a line begin: a tab, or a space before `xx:`. */
function fieldsStart(line: string): number {
  let end = line.indexOf('\t');
  if (end < 0) end = line.length;
  for (let colon = line.indexOf(':'); colon >= 0 && colon < end; colon = line.indexOf(':', colon + 1)) {
    const gap = line.charCodeAt(colon - 3);
    if (colon > 3 && (gap === 0x20 || gap === 0x09)) return colon - 3;
  }
  return end;
}

/**
 * Splits one line of a word file into its word (escapes resolved) and flag field. A word may
 * hold spaces (a pair of words the dictionary lists together); the flags end at a space.
 */
export function splitWordLine(line: string): WordFileEntry {
  const end = fieldsStart(line);
  const backslash = line.indexOf('\\');
  if (backslash < 0 || backslash >= end) {
    const slash = line.indexOf('/');
    if (slash < 0 || slash >= end) return { word: line.slice(0, end).trimEnd(), flags: '' };
    let flagsEnd = line.indexOf(' ', slash + 1);
    if (flagsEnd < 0 || flagsEnd > end) flagsEnd = end;
    return { word: line.slice(0, slash), flags: line.slice(slash + 1, flagsEnd) };
  }
  let word = '';
  let i = 0;
  for (; i < end; i++) {
    const ch = line[i];
    if (ch === '\\' && i + 1 < end) word += line[++i];
    else if (ch === '/') break;
    else word += ch;
  }
  if (i >= end) return { word: word.trimEnd(), flags: '' };
  let flagsEnd = i + 1;
  while (flagsEnd < end && line[flagsEnd] !== ' ') flagsEnd++;
  return { word, flags: line.slice(i + 1, flagsEnd) };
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
