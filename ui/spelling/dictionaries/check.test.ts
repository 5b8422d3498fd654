import { describe, expect, it } from 'vitest';
import { dictionaryCheck, type LoadedSpeller } from './check';
import { HunspellEngine } from '../hunspell/engine';
import { WordListSpeller } from './wordlist';

const ITALIAN: LoadedSpeller = {
  name: 'Italiano',
  format: 'hunspell',
  speller: HunspellEngine.fromText(
    'TRY aeiouàè\nSFX S Y 1\nSFX S o i o\n',
    "casa\nuniversità\nanalisi\ndell'\nl'\nperché\nrock\nroll\nand\ncaso/S\ncontro\nsenso\n",
  ),
};
const NAMES: LoadedSpeller = { name: 'Nomi', format: 'wordlist', speller: new WordListSpeller(['Velmar']) };

function flagged(text: string, spellers = [ITALIAN, NAMES], personal: string[] = []): string[] {
  return dictionaryCheck(text, 'it-IT', { spellers, personalWords: personal }).map((p) => text.slice(p.offset, p.offset + p.length));
}

describe('dictionary check', () => {
  it('reports unknown words with message, suggestions and rule', () => {
    const [problem] = dictionaryCheck('casa, csaa.', 'it', { spellers: [ITALIAN, NAMES], personalWords: [] });
    expect(problem).toEqual({
      offset: 6,
      length: 4,
      message: '«csaa» non è nei dizionari: Italiano.',
      short: 'Parola non trovata',
      replacements: ['casa'],
      kind: 'spelling',
      ruleId: 'VELMAR_DICTIONARY',
    });
  });

  it.each([
    ['known words and forms', 'casa casi Casa', []],
    ['capitals and one-letter words', 'CASA UNESCO x', []],
    ['digits', 'mp3 2024abc', []],
    ['addresses and mail', 'vedi www.esempio.it/pagina e mario@posta.it o https://x.org/y', []],
    ['a word list', 'Velmar velmar', []],
    ['personal words in any case', 'Zorgo zorgo', [], ['ZORGO']],
    ['elisions', "dell’università l'analisi dell'univresità", ['univresità']],
    ['hyphens', 'rock-and-roll contro-senso rock-xyz', ['rock-xyz']],
    ['unknown words', 'csaa perchè', ['csaa', 'perchè']],
  ])('handles %s', (_name, text, expected, personal: string[] = []) => {
    expect(flagged(text, [ITALIAN, NAMES], personal)).toEqual(expected);
  });

  it('checks nothing without a Hunspell dictionary of the language', () => {
    expect(flagged('csaa', [NAMES])).toEqual([]);
  });

  it('joins the names of all Hunspell dictionaries and merges their suggestions', () => {
    const second: LoadedSpeller = { name: 'Tecnico', format: 'hunspell', speller: HunspellEngine.fromText('', 'cassa\ncasa\n') };
    const [problem] = dictionaryCheck('csasa', 'it', { spellers: [ITALIAN, second], personalWords: [] });
    expect(problem.message).toBe('«csasa» non è nei dizionari: Italiano, Tecnico.');
    expect(new Set(problem.replacements).size).toBe(problem.replacements.length);
    expect(problem.replacements).toContain('cassa');
  });

  it('segments languages written without spaces', () => {
    const japanese: LoadedSpeller = { name: 'Giapponese', format: 'hunspell', speller: new WordListSpeller(['日本']) };
    // One-character words count in these languages.
    expect(dictionaryCheck('語', 'ja', { spellers: [japanese], personalWords: [] }).map((p) => p.offset)).toEqual([0]);
    expect(dictionaryCheck('日本', 'ja', { spellers: [japanese], personalWords: [] })).toEqual([]);
  });
});
