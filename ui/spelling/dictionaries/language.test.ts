import { describe, expect, it } from 'vitest';
import { languageFromFileName } from './language';

describe('language from a file name', () => {
  it.each([
    ['it_IT.dic', 'it'],
    ['dictionaries/de_DE_frami.aff', 'de'],
    ['th_it_IT_v2.dat', 'it'],
    ['thesaurus_gl.dat', 'gl'],
    ['thes_fr.dat', 'fr'],
    ['hyph_it_IT.dic', 'it'],
    ['pt_BR.dic', 'pt-BR'],
    ['pt-PT.aff', 'pt-PT'],
    ['en_GB.dic', 'en-GB'],
    ['en_US.dic', 'en'],
    ['zh_TW.txt', 'zh-TW'],
    ['ast.dic', 'ast'],
    ['es_ANY.dic', 'es'],
    ['index.dic', null],
    ['dic.txt', null],
    ['my_words.txt', null],
    ['new-words.txt', null],
    ['Italiano.dic', null],
    ['C:\\dizionari\\fr.dic', 'fr'],
  ])('%s → %s', (name, language) => {
    expect(languageFromFileName(name)).toBe(language);
  });
});
