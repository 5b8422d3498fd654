import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { HunspellEngine } from './engine';
import { fixture, loadEngine, nativeVerdicts, systemDictionary } from '../fixtures/oracle';

/** Cases `[word, accepted]`; `native` false marks a case the native tokeniser cannot see as one word. */
type Case = readonly [word: string, accepted: boolean, native?: false];

function checkTable(base: string, cases: readonly Case[]): void {
  const engine = loadEngine(fixture(base));
  it.each(cases.map((c) => [c[0], c[1]] as const))('%s → %s', (word, accepted) => {
    expect(engine.check(word)).toBe(accepted);
  });
  it('agrees with native hunspell', () => {
    const words = cases.filter((c) => c[2] !== false).map((c) => c[0]);
    const native = nativeVerdicts(fixture(base), words);
    expect(words.filter((w) => native.get(w) !== engine.check(w))).toEqual([]);
  });
}

describe('affix rules (one-character flags)', () => {
  checkTable('affixes', [
    ['happy', true],
    ['happies', true],
    ['unhappy', true],
    ['unhappies', true], // cross product of U and S
    ['cities', true], // strip y, condition [^aeiou]y
    ['citys', false], // derivable, but forbidden in the word file
    ['bus', true],
    ['buss', false], // condition [^s] refuses it
    ['making', true], // strip e
    ['makingly', true], // second suffix level
    ['makely', false],
    ['unmaking', true],
    ['remake', true],
    ['remaking', false], // prefix without cross product
    ['redo', true],
    ['redos', false],
    ['preplayed', true], // the suffix's continuation allows the prefix
    ['preplay', false],
    ['replayed', false],
    ['pseudo', false], // needs an affix
    ['pseudos', true],
    ['happyness', false], // the suffix asks for a further affix
    ['happynesses', true],
    ['badword', false], // forbidden
    ['zzpart', false], // only in compounds
    ['lead', true],
    ['leads', true], // the homonym with flags
    ['thus', true], // morphology after a tab is not part of the word
    ["don't", true],
    ['don’t', true, false], // ICONV ’ → '
    ['ma·king', true, false], // IGNORE ·
    ['in/out', true, false], // escaped slash in the word file
    ['tries', true],
    ['tryes', false],
  ]);

  it('counts entries, not the count line', () => {
    const engine = loadEngine(fixture('affixes'));
    expect(engine.count).toBe(16);
    expect(engine.check('14')).toBe(false);
  });

  it('gives the roots a word can come from', () => {
    const engine = loadEngine(fixture('affixes'));
    expect(engine.roots('unhappies')).toEqual(['happy']);
    expect(engine.roots('makingly')).toEqual(['make']);
    expect(engine.roots('citys')).toEqual([]);
    expect(engine.roots('nothing')).toEqual([]);
  });
});

describe('flag modes', () => {
  const cases: Case[] = [
    ['word', true],
    ['words', true],
    ['reword', true],
    ['rewords', true],
    ['others', true],
    ['reother', false],
    ['wrong', false],
  ];
  describe('char', () => {
    checkTable('flag-char', cases);
  });
  describe('long', () => {
    checkTable('flag-long', cases);
  });
  describe('num', () => {
    checkTable('flag-num', cases);
  });
  describe('UTF-8', () => {
    checkTable('flag-utf8', cases);
  });

  it('reads `word/AaBb` as two long flags', () => {
    const engine = HunspellEngine.fromText('FLAG long\nSFX Bb Y 1\nSFX Bb 0 s .\n', 'word/AaBb\n');
    expect(engine.check('words')).toBe(true);
    const single = HunspellEngine.fromText('SFX B Y 1\nSFX B 0 s .\n', 'word/AaBb\n');
    expect(single.check('words')).toBe(true);
    const wrongPair = HunspellEngine.fromText('FLAG long\nSFX aB Y 1\nSFX aB 0 s .\n', 'word/AaBb\n');
    expect(wrongPair.check('words')).toBe(false);
  });
});

describe('aliases', () => {
  checkTable('aliases', [
    ['word', true],
    ['words', true],
    ['rewords', true],
    ['things', true],
    ['rething', false],
    ['worker', true],
    ['workers', true], // continuation given by alias number
    ['works', false],
  ]);
});

describe('affixes kept for compounds', () => {
  checkTable('compound-only', [
    ['audio', false], // a zero prefix and a zero suffix, both only for compounds
    ['word', true],
    ['words', false], // the suffix's continuation keeps it for compounds
    ['laufen', true],
    ['rück', false], // a form that exists only as the start of compounds
    ['rücklauf', true],
    ['rückbahn', true],
    ['sitz', false], // an entry only for compounds
    ['sitzbahn', true],
  ]);
});

describe('compounds', () => {
  checkTable('compound', [
    ['Haustür', true],
    ['haustür', true],
    ['Hausbaum', false],
    ['Arbeitszimmer', false], // no rule here makes a linking s
    ['Haustürschlüssel', true],
    ['Arbeitzimmertürschlüssel', true], // any number of parts
    ['Tagtüren', true], // the last part has a suffix
    ['Türentag', false], // a suffix inside is not allowed
    ['Hausxtür', false],
    ['Tagtag', true],
  ]);

  it('needs a declared compound flag and parts of the minimum length', () => {
    const plain = HunspellEngine.fromText('', 'haus\ntür\n');
    expect(plain.check('haustür')).toBe(false);
    const short = HunspellEngine.fromText('COMPOUNDFLAG Z\nCOMPOUNDMIN 4\n', 'haus/Z\ntür/Z\n');
    expect(short.check('haustür')).toBe(false);
    expect(short.check('haushaus')).toBe(true);
  });
});

describe('capitals', () => {
  const engine = HunspellEngine.fromText('', 'casa\nRoma\nUSA\n');
  it.each([
    ['casa', true],
    ['Casa', true],
    ['CASA', true],
    ['Roma', true],
    ['ROMA', true],
    ['USA', true],
    ['cAsa', true],
    ['cosa', false],
  ] as const)('%s → %s', (word, accepted) => {
    expect(engine.check(word)).toBe(accepted);
  });
});

describe('malformed files', () => {
  it.each([
    ['an unterminated condition', 'SFX S Y 1\nSFX S 0 s [abc\n', 'words', true],
    ['a condition that is not a valid pattern', 'SFX S Y 1\nSFX S 0 s [\\\n', 'words', true],
    ['a huge count', 'SFX S Y 999999999999\nSFX S 0 s .\n', 'words', true],
    ['a rule line with too few fields', 'SFX S Y 1\nSFX S 0\n', 'words', false],
    ['a bad numeric flag', 'FLAG num\nSFX x Y 1\nSFX x 0 s .\n', 'words', false],
    ['binary garbage', '\u0000\u0001SFX\uFFFD\n\u0007', 'word', true],
  ])('loads %s as far as it is sound', (_name, aff, word, accepted) => {
    const engine = HunspellEngine.fromText(aff, '2\nword/S\nword/x\n');
    expect(engine.check(word)).toBe(accepted);
  });

  it('ignores a numeric alias that does not exist', () => {
    const engine = HunspellEngine.fromText('AF 1\nAF S\nSFX S Y 1\nSFX S 0 s .\n', 'word/7\nother/1\n');
    expect(engine.check('word')).toBe(true);
    expect(engine.check('words')).toBe(false);
    expect(engine.check('others')).toBe(true);
  });
});

/**
 * Words of real text (Debian man pages) and misspellings made from them, checked against the
 * native program; German adds compounds. A disagreement is allowed only where our capital
 * rule deliberately differs: a word in mixed case is also tried in lower case and
 * capitalised, and words in capitals are not matched against mixed-case entries or with ß
 * written SS (the dictionary check skips words in capitals anyway).
 */
describe.each(['it_IT', 'en_US', 'de_DE'])('agreement with native hunspell on %s', (name) => {
  it('differs only where the capital rule does', () => {
    const base = systemDictionary(name);
    const engine = loadEngine(base);
    const list = readFileSync(fixture(`words-${name.slice(0, 2)}.txt`), 'utf8')
      .split('\n')
      .filter(Boolean);
    const native = nativeVerdicts(base, list);
    const disagreements = list.filter((word) => native.get(word) !== engine.check(word));
    const variants = disagreements.flatMap((w) => [w.toLowerCase(), w[0].toUpperCase() + w.slice(1).toLowerCase()]);
    const nativeVariants = nativeVerdicts(base, variants);
    const unexplained = disagreements.filter((word) => {
      if (engine.check(word)) {
        const lower = word.toLowerCase();
        return !nativeVariants.get(lower) && !nativeVariants.get(lower[0].toUpperCase() + lower.slice(1));
      }
      return word !== word.toUpperCase();
    });
    expect(unexplained).toEqual([]);
    expect(disagreements.length / list.length).toBeLessThan(0.005);
  });
});
