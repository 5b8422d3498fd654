import { describe, expect, it } from 'vitest';
import { WordListSpeller, parseWordList } from './wordlist';

describe('word lists', () => {
  it.each([
    ['lines', 'words.txt', '# comment\n// note\n casa \n\nRoma\n123\ncasa\n', ['casa', 'Roma']],
    ['CSV', 'words.csv', '"casa";house\nRoma,city\n', ['casa', 'Roma']],
    ['TSV', 'words.tsv', "'casa'\thouse\nRoma\tcity\n", ['casa', 'Roma']],
    ['a word file without its affix file', 'words.dic', '2\ncasa/S\nRoma\tpo:noun\n', ['casa', 'Roma']],
    ['a JSON list', 'words.json', '["casa", {"word": "Roma"}, 3]', ['casa', 'Roma']],
    ['a JSON object', 'words.json', '{"casa": 1, "Roma": 2}', ['casa', 'Roma']],
    ['broken JSON', 'words.json', '{"casa"', []],
  ])('reads %s', (_name, file, text, words) => {
    expect(parseWordList(file, text)).toEqual(words);
  });

  it('knows a word as written or by its lower-case form', () => {
    const speller = new WordListSpeller(['casa', 'Roma']);
    expect(['casa', 'Casa', 'CASA', 'Roma', 'roma'].map((w) => speller.check(w))).toEqual([true, true, true, true, true]);
    expect(speller.check('cosa')).toBe(false);
    expect(speller.suggest()).toEqual([]);
    expect(speller.roots('Casa')).toEqual(['Casa']);
    expect(speller.roots('cosa')).toEqual([]);
    expect(speller.count).toBe(2);
  });
});
