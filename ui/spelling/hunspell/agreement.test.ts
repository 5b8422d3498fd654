// The engine beside native hunspell on Debian's dictionaries: word forms and compounds made
// from each dictionary's own words and affixes, a few thousand per language.
import { describe, expect, it } from 'vitest';
import { loadEngine, nativeVerdicts, readDictionary, systemDictionary } from '../fixtures/oracle';
import { generateWordForms } from '../fixtures/wordforms';

const WORDS = 3000;

describe.each([
  ['it_IT', 0.999],
  ['en_US', 0.999],
  ['de_DE', 0.995],
  ['hu_HU', 0.995],
])('agreement with native hunspell on generated forms of %s', (name, least) => {
  it(`gives the same verdict on at least ${least * 100} % of them`, { timeout: 90_000 }, () => {
    const base = systemDictionary(name);
    const { aff, dic } = readDictionary(base);
    const words = generateWordForms(aff, dic, WORDS);
    expect(words.length).toBe(WORDS);
    const native = nativeVerdicts(base, words);
    // Both verdicts occur in quantity, so agreeing is not trivial.
    const rejected = words.filter((w) => !native.get(w)).length;
    expect(rejected / WORDS).toBeGreaterThan(0.2);
    expect(rejected / WORDS).toBeLessThan(0.8);
    const engine = loadEngine(base);
    const disagreements = words.filter((w) => engine.check(w) !== native.get(w));
    expect(1 - disagreements.length / WORDS, disagreements.slice(0, 30).join(' ')).toBeGreaterThanOrEqual(least);
  });
});
