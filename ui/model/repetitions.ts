// Repeated words and near-duplicate sentences of one chapter, found over the text views of its
// text blocks. Word distances are counted on a running index over every word of the chapter.

import { repetitionStopWords } from './stopwords';

/** A text block's characters with the document position of each UTF-16 unit (-1 for none). */
export interface RepetitionBlock {
  readonly text: string;
  readonly positions: readonly number[];
}

export interface RepetitionMark {
  from: number;
  to: number;
  kind: 'word' | 'phrase';
  /** The lower-cased word, or "p" and the group number for sentences. */
  key: string;
  surface: string;
  /** Occurrences of the word in the chapter, or sentences in the group. */
  count: number;
}

export interface Repetitions {
  marks: RepetitionMark[];
  /** Occurrences per word key, for every key that counts. */
  counts: Map<string, number>;
}

/** Every occurrence is highlighted from this many on. */
const EVERYWHERE = 5;
/** Two consecutive occurrences at most this many words apart are highlighted. */
const NEAR_PAIR = 40;
/** Three or more occurrences within this many words of the first are highlighted. */
const NEAR_RUN = 60;
const MAX_SENTENCES = 500;
const MIN_SENTENCE_WORDS = 5;

const SEGMENTED = new Set(['zh', 'ja', 'ko', 'th', 'lo', 'km', 'my']);

/** Whether a language is cut into words by the platform's segmenter rather than by letters. */
export function segmentedLanguage(language: string): boolean {
  return SEGMENTED.has(baseOf(language));
}

function baseOf(language: string): string {
  return (language || '').toLowerCase().split(/[-_]/)[0];
}

const letterRun = /[\p{L}\p{M}\p{N}]+(?:['’-][\p{L}\p{M}\p{N}]+)*/gu;
const hasDigit = /\p{N}/u;
const hasLower = /\p{Ll}/u;
const twoLetters = /\p{L}.*\p{L}/u;

const normaliseKey = (word: string) => {
  const lower = word.toLowerCase();
  return lower.includes('’') ? lower.replaceAll('’', "'") : lower;
};

interface Token {
  start: number;
  end: number;
  text: string;
}

const segmenters = new Map<string, Intl.Segmenter>();

function segmenter(language: string): Intl.Segmenter {
  let found = segmenters.get(language);
  if (!found) {
    found = new Intl.Segmenter(language, { granularity: 'word' });
    segmenters.set(language, found);
  }
  return found;
}

/** The words of a text, by the segmenter or as letter runs. */
function tokens(text: string, language: string, segmented: boolean): Token[] {
  const out: Token[] = [];
  if (segmented) {
    for (const part of segmenter(language).segment(text)) {
      if (part.isWordLike) out.push({ start: part.index, end: part.index + part.segment.length, text: part.segment });
    }
    return out;
  }
  for (const match of text.matchAll(letterRun)) out.push({ start: match.index, end: match.index + match[0].length, text: match[0] });
  return out;
}

/** The key of a word that counts for the repetition check, or null (its index advances either way). */
function wordKey(word: string, segmented: boolean): string | null {
  if (segmented) return word.length >= 2 ? normaliseKey(word) : null;
  // Cheap tests first: most words of a text are short or function words.
  if (word.length < 4) return null;
  const key = normaliseKey(word);
  if (repetitionStopWords.has(key) || hasDigit.test(word)) return null;
  // Acronyms such as UNESCO are names, not style.
  return hasLower.test(word) || !twoLetters.test(word) ? key : null;
}

/** The document range of a text range when every character in it has consecutive positions. */
function exactRange(block: RepetitionBlock, start: number, end: number): { from: number; to: number } | null {
  if (end <= start || end > block.positions.length) return null;
  const from = block.positions[start];
  if (from < 0) return null;
  for (let i = start + 1; i < end; i++) if (block.positions[i] !== from + (i - start)) return null;
  return { from, to: from + (end - start) };
}

/** The document range from the first to the last character of a text range, when both have positions. */
function spanRange(block: RepetitionBlock, start: number, end: number): { from: number; to: number } | null {
  if (end <= start || end > block.positions.length) return null;
  const from = block.positions[start];
  const last = block.positions[end - 1];
  return from >= 0 && last >= from ? { from, to: last + 1 } : null;
}

interface Occurrence {
  index: number;
  from: number;
  to: number;
  surface: string;
}

/** Which occurrences (positions in a sorted list of word indexes) are highlighted. */
export function highlightedOccurrences(indexes: readonly number[]): boolean[] {
  const n = indexes.length;
  if (n < 2 || n >= EVERYWHERE) return Array.from<boolean>({ length: n }).fill(n >= EVERYWHERE);
  const marked = Array.from<boolean>({ length: n }).fill(false);
  for (let k = 0; k + 1 < n; k++) {
    if (indexes[k + 1] - indexes[k] <= NEAR_PAIR) marked[k] = marked[k + 1] = true;
  }
  for (let first = 0; first < n; first++) {
    let last = first;
    while (last + 1 < n && indexes[last + 1] - indexes[first] <= NEAR_RUN) last++;
    if (last - first + 1 >= 3) for (let k = first; k <= last; k++) marked[k] = true;
  }
  return marked;
}

function wordMarks(blocks: readonly RepetitionBlock[], language: string, segmented: boolean): Repetitions {
  const byKey = new Map<string, Occurrence[]>();
  const counts = new Map<string, number>();
  let index = 0;
  for (const block of blocks) {
    for (const token of tokens(block.text, language, segmented)) {
      const at = index++;
      const key = wordKey(token.text, segmented);
      if (key === null) continue;
      const range = exactRange(block, token.start, token.end);
      if (!range) continue;
      let list = byKey.get(key);
      if (!list) byKey.set(key, (list = []));
      list.push({ index: at, from: range.from, to: range.to, surface: token.text });
    }
  }
  const marks: RepetitionMark[] = [];
  for (const [key, list] of byKey) {
    counts.set(key, list.length);
    if (list.length < 2) continue;
    const marked = highlightedOccurrences(list.map((o) => o.index));
    list.forEach((o, k) => {
      if (marked[k]) marks.push({ from: o.from, to: o.to, kind: 'word', key, surface: o.surface, count: list.length });
    });
  }
  return { marks, counts };
}

const sentenceEnd = /(?:[.!?…]+(?=[\s"»”’)]|$)|[。！？]+)[\s"»”’)]*/gu;

interface Sentence {
  from: number;
  to: number;
  surface: string;
  /** Distinct word ids, sorted. */
  words: Int32Array;
}

/** The sentences of a text: [start, end) ranges, cut after sentence-ending punctuation. */
export function sentenceRanges(text: string): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  let start = 0;
  for (const match of text.matchAll(sentenceEnd)) {
    const end = match.index + match[0].length;
    if (end > start) out.push([start, end]);
    start = end;
  }
  if (start < text.length) out.push([start, text.length]);
  return out;
}

function sentencesOf(blocks: readonly RepetitionBlock[], language: string, segmented: boolean): Sentence[] {
  const ids = new Map<string, number>();
  const found: Sentence[] = [];
  for (const block of blocks) {
    for (const [rawStart, rawEnd] of sentenceRanges(block.text)) {
      if (found.length >= MAX_SENTENCES) return found;
      const raw = block.text.slice(rawStart, rawEnd);
      const lead = raw.length - raw.trimStart().length;
      const surface = raw.trim();
      if (surface === '') continue;
      const words: number[] = [];
      for (const token of tokens(surface, language, segmented)) {
        const word = token.text.toLowerCase();
        if (segmented ? word.length < 2 : word.length < 3 || repetitionStopWords.has(word)) continue;
        let id = ids.get(word);
        if (id === undefined) ids.set(word, (id = ids.size));
        words.push(id);
      }
      if (words.length < MIN_SENTENCE_WORDS) continue;
      const range = spanRange(block, rawStart + lead, rawStart + lead + surface.length);
      if (!range) continue;
      const distinct = Int32Array.from(new Set(words)).sort();
      found.push({ ...range, surface, words: distinct });
    }
  }
  return found;
}

/** Words two sorted id lists share. */
function shared(a: Int32Array, b: Int32Array): number {
  let i = 0;
  let j = 0;
  let n = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j]) {
      n++;
      i++;
      j++;
    } else if (a[i] < b[j]) i++;
    else j++;
  }
  return n;
}

function phraseMarks(blocks: readonly RepetitionBlock[], language: string, segmented: boolean): RepetitionMark[] {
  const sentences = sentencesOf(blocks, language, segmented);
  const group = Array.from<number>({ length: sentences.length }).fill(-1);
  for (let i = 0; i < sentences.length; i++) {
    const a = sentences[i].words;
    for (let j = i + 1; j < sentences.length; j++) {
      const b = sentences[j].words;
      if (Math.abs(a.length - b.length) > a.length) continue;
      // Shared words are at most the smaller set and all words at least the larger one, so
      // sets whose sizes differ too much cannot reach 0.6.
      if (Math.min(a.length, b.length) * 5 < Math.max(a.length, b.length) * 3) continue;
      const common = shared(a, b);
      const union = a.length + b.length - common;
      // Jaccard similarity of at least 0.6, in whole numbers so that 0.6 itself counts.
      if (common * 5 < union * 3) continue;
      if (group[i] < 0) group[i] = i;
      group[j] = group[i];
    }
  }
  const size = new Map<number, number>();
  for (const g of group) if (g >= 0) size.set(g, (size.get(g) ?? 0) + 1);
  const marks: RepetitionMark[] = [];
  sentences.forEach((s, i) => {
    if (group[i] < 0) return;
    marks.push({ from: s.from, to: s.to, kind: 'phrase', key: `p${group[i]}`, surface: s.surface, count: size.get(group[i]) ?? 0 });
  });
  return marks;
}

/** Repeated words and near-duplicate sentences of a chapter's text blocks, in a language. */
export function findRepetitions(blocks: readonly RepetitionBlock[], language: string): Repetitions {
  const segmented = segmentedLanguage(language);
  const lang = baseOf(language) || 'it';
  const words = wordMarks(blocks, lang, segmented);
  const phrases = phraseMarks(blocks, lang, segmented);
  return { marks: [...words.marks, ...phrases], counts: words.counts };
}
