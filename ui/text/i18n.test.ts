import { afterEach, describe, expect, it } from 'vitest';
import { errorText, installTranslations, t, tp, type TranslationTable } from './i18n';

const words = '{n} parola|{n} parole';
const tables: Record<string, [TranslationTable, string]> = {
  it: [{}, 'it-IT'],
  en: [{ [words]: '{n} word|{n} words' }, 'en-GB'],
  ja: [{ [words]: '{n} 語' }, 'ja-JP'],
  ru: [{ [words]: { one: '{n} слово', few: '{n} слова', many: '{n} слов', other: '{n} слова' } }, 'ru-RU'],
  ar: [{ [words]: { zero: 'لا كلمات', one: 'كلمة واحدة', two: 'كلمتان', few: '{n} كلمات', many: '{n} كلمة', other: '{n} كلمة' } }, 'ar'],
};

afterEach(() => installTranslations({}, 'it-IT'));

describe('counts', () => {
  it.each([
    ['it', 1, '1 parola'],
    ['it', 2, '2 parole'],
    ['it', 0, '0 parole'],
    ['it', 1000000, '1.000.000 parole'],
    ['en', 1, '1 word'],
    ['en', 2, '2 words'],
    ['ja', 1, '1 語'],
    ['ru', 1, '1 слово'],
    ['ru', 2, '2 слова'],
    ['ru', 5, '5 слов'],
    ['ru', 21, '21 слово'],
    ['ru', 1.5, '1,5 слова'],
    ['ar', 0, 'لا كلمات'],
    ['ar', 2, 'كلمتان'],
    ['ar', 11, '11 كلمة'],
  ] as const)('in %s, %s gives %j', (lang, n, expected) => {
    installTranslations(...tables[lang]);
    expect(tp(words, n)).toBe(expected);
  });

  it('falls back to the Italian forms, read with Italian rules, for a missing or empty entry', () => {
    installTranslations({ [words]: '' }, 'ru-RU');
    expect(tp(words, 21)).toBe('21 parole');
    expect(tp(words, 1)).toBe('1 parola');
    installTranslations({ [words]: { few: '{n} слова' } }, 'ru-RU');
    expect(tp(words, 5)).toBe('5 parole');
  });

  it('goes through t: with a number for n the form for it, without one the plural', () => {
    installTranslations(...tables.ru);
    expect(t(words, { n: 2 })).toBe('2 слова');
    expect(t(words)).toBe('{n} слова');
    expect(t('Errore 3|4')).toBe('Errore 3|4');
    installTranslations(...tables.en);
    expect(t(words, { n: '1' })).toBe('1 words');
  });

  it('fills further placeholders, and a given n as it is', () => {
    installTranslations({}, 'it-IT');
    expect(tp('{name} ({n} parola)|{name} ({n} parole)', 3, { name: 'medicina' })).toBe('medicina (3 parole)');
    expect(tp(words, 1234, { n: '1234' })).toBe('1234 parole');
  });
});

describe('error texts', () => {
  class Keyed extends Error {
    readonly textKey = 'Il file {name} è troppo grande.';
    constructor(readonly textValues: Record<string, string>) {
      super(`Il file ${textValues.name} è troppo grande.`);
    }
  }
  class Unreachable extends Error {
    readonly textKey = 'Servizio non raggiungibile.';
    constructor(readonly detail: string) {
      super(`Servizio non raggiungibile. (${detail})`);
    }
  }
  const english: TranslationTable = {
    'Codice di recupero non corretto.': 'Incorrect recovery code.',
    'Il file {name} è troppo grande.': 'The file {name} is too large.',
    'Servizio non raggiungibile.': 'The service cannot be reached.',
  };

  it.each([
    ['an Italian message', new Error('Codice di recupero non corretto.'), 'Incorrect recovery code.'],
    ['a text with values, not its filled message', new Keyed({ name: 'it.dic' }), 'The file it.dic is too large.'],
    [
      'a sentence with the technical detail after it',
      new Unreachable('Could not resolve host: x.org'),
      'The service cannot be reached. (Could not resolve host: x.org)',
    ],
    ['a library text without a table entry, as it is', new Error('Could not resolve host: x.org'), 'Could not resolve host: x.org'],
    ['a thrown string', 'Codice di recupero non corretto.', 'Incorrect recovery code.'],
  ])('shows %s in the interface language', (_name, error, shown) => {
    installTranslations(english, 'en-GB');
    expect(errorText(error)).toBe(shown);
  });
});
