// The dictionary check of a text: words found, skipped, judged by the language's spelling
// dictionaries, and the problems for the rejected ones.

import type { Speller } from '../hunspell/engine';
import { baseLanguage } from './language';
import { MESSAGES, format } from './errors';

export interface Problem {
  readonly offset: number;
  readonly length: number;
  readonly message: string;
  readonly short: string;
  readonly replacements: readonly string[];
  readonly kind: 'spelling' | 'grammar' | 'style';
  readonly ruleId: string;
}

export interface LoadedSpeller {
  readonly name: string;
  readonly format: 'hunspell' | 'wordlist' | 'json';
  readonly speller: Speller;
}

export const DICTIONARY_RULE = 'VELMAR_DICTIONARY';
const SEGMENTED = new Set(['zh', 'ja', 'ko', 'th', 'lo', 'km', 'my']);
const WORD = /[\p{L}\p{M}\p{Nd}]+(?:['’-][\p{L}\p{M}\p{Nd}]+)*/gu;
const NEAR_ADDRESS = /https?:|www\.|@|\.\p{L}{2,4}\//giu;
const ELIDED = /^(\p{L}{1,5})['’](.{2,})$/u;

interface Token {
  readonly text: string;
  readonly offset: number;
}

function words(text: string, language: string): Token[] {
  if (SEGMENTED.has(baseLanguage(language)) && typeof Intl.Segmenter === 'function') {
    const out: Token[] = [];
    for (const s of new Intl.Segmenter(language, { granularity: 'word' }).segment(text)) {
      if (s.isWordLike) out.push({ text: s.segment, offset: s.index });
    }
    return out;
  }
  return [...text.matchAll(WORD)].map((m) => ({ text: m[0], offset: m.index }));
}

function addressSpans(text: string): Array<readonly [number, number]> {
  return [...text.matchAll(NEAR_ADDRESS)].map((m) => [m.index, m.index + m[0].length] as const);
}

/** True when a word passes one of the spellers, alone or as hyphenated or elided parts. */
export function acceptedBy(spellers: readonly LoadedSpeller[], word: string): boolean {
  const passes = (w: string) => spellers.some((s) => s.speller.check(w));
  const plain = word.replaceAll('’', "'");
  if (passes(plain)) return true;
  if (!/['-]/.test(plain)) return false;
  const parts = plain.split(/(?<=')|-/).filter((p) => p !== '');
  if (parts.length < 2) return false;
  return parts.every(
    (part) => (part.endsWith("'") && part.length <= 5) || passes(part) || (part.endsWith("'") && passes(part.slice(0, -1))),
  );
}

export interface CheckInput {
  /** Enabled spelling dictionaries of the language, already loaded. */
  readonly spellers: readonly LoadedSpeller[];
  readonly personalWords: readonly string[];
}

/** The problems of a text found with the language's spelling dictionaries. */
export function dictionaryCheck(text: string, language: string, input: CheckInput): Problem[] {
  const hunspell = input.spellers.filter((s) => s.format === 'hunspell');
  if (hunspell.length === 0) return [];
  const segmented = SEGMENTED.has(baseLanguage(language));
  const personal = new Set(input.personalWords.map((w) => w.toLowerCase()));
  const spans = addressSpans(text);
  const names = hunspell.map((s) => s.name).join(', ');
  const problems: Problem[] = [];

  for (const token of words(text, language)) {
    const { text: word, offset } = token;
    const end = offset + word.length;
    if (!segmented && Array.from(word).length === 1) continue;
    if (/\p{Nd}/u.test(word)) continue;
    if (Array.from(word).length > 1 && word === word.toUpperCase() && word !== word.toLowerCase()) continue;
    if (spans.some(([from, to]) => from <= end + 8 && to >= offset - 8)) continue;
    if (personal.has(word.toLowerCase())) continue;
    if (acceptedBy(input.spellers, word)) continue;

    let judged = word;
    let judgedOffset = offset;
    const elided = ELIDED.exec(word);
    if (elided) {
      judged = elided[2];
      judgedOffset = offset + word.length - judged.length;
      if (personal.has(judged.toLowerCase()) || acceptedBy(input.spellers, judged)) continue;
    }
    const replacements: string[] = [];
    for (const s of hunspell) {
      for (const r of s.speller.suggest(judged)) {
        if (replacements.length < 6 && !replacements.includes(r)) replacements.push(r);
      }
    }
    problems.push({
      offset: judgedOffset,
      length: judged.length,
      message: format(MESSAGES.notFound, { word: judged, names }),
      short: MESSAGES.notFoundShort,
      replacements,
      kind: 'spelling',
      ruleId: DICTIONARY_RULE,
    });
  }
  return problems;
}
