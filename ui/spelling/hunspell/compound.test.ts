// Each compound option of the affix file on a fixture of a few lines, judged by the engine
// and by native hunspell on the same files.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { nativeVerdicts } from '../fixtures/oracle';
import { matchesRule } from './compound';
import { HunspellEngine } from './engine';

const dir = mkdtempSync(join(tmpdir(), 'velmar-compound-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

interface Fixture {
  readonly aff: string;
  readonly dic: string;
  /** `[word, accepted]` */
  readonly cases: ReadonlyArray<readonly [string, boolean]>;
}

const fixtures: Record<string, Fixture> = {
  'COMPOUNDFLAG and COMPOUNDMIN': {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 3\n',
    dic: '4\nhaus/Z\ntür/Z\nab/Z\nboot\n',
    cases: [
      ['haustür', true],
      ['türhaus', true],
      ['haustürhaus', true], // three parts
      ['haushaus', true],
      ['Haustür', true],
      ['abhaus', false], // a part shorter than the minimum
      ['hausboot', false], // a word without the flag
      ['haust', false],
    ],
  },
  'COMPOUNDBEGIN, COMPOUNDMIDDLE and COMPOUNDEND': {
    aff: 'COMPOUNDBEGIN B\nCOMPOUNDMIDDLE M\nCOMPOUNDEND E\nCOMPOUNDMIN 2\n',
    dic: '3\nvor/B\nmit/M\nend/E\n',
    cases: [
      ['vorend', true],
      ['vormitend', true],
      ['vormitmitend', true],
      ['endvor', false],
      ['mitend', false], // a middle part cannot begin
      ['vormit', false], // nor end
      ['vorvor', false],
    ],
  },
  'affixes inside compounds: COMPOUNDPERMITFLAG and COMPOUNDFORBIDFLAG': {
    aff: [
      'COMPOUNDFLAG Z',
      'COMPOUNDPERMITFLAG P',
      'COMPOUNDFORBIDFLAG F',
      'COMPOUNDMIN 2',
      'SFX S Y 1',
      'SFX S 0 s .',
      'SFX T Y 1',
      'SFX T 0 t/P .',
      'PFX U Y 1',
      'PFX U 0 un .',
      'PFX V Y 1',
      'PFX V 0 ver/P .',
      'SFX X Y 1',
      'SFX X 0 x/FP .',
      '',
    ].join('\n'),
    dic: '4\nhaus/ZSTUVX\nboot/ZSTUVX\nkahn/F\nzug/Z\n',
    cases: [
      ['hausboots', true], // a suffix on the last part
      ['hausboot', true],
      ['hausesboot', false],
      ['haussboot', false], // a suffix on the first part needs the permit flag
      ['haustboot', true],
      ['unhausboot', true], // a prefix on the first part
      ['hausunboot', false], // a prefix on a later part needs the permit flag
      ['hausverboot', true],
      ['hausxboot', false], // the suffix forbids compounding
      ['hausx', true],
      ['hauskahn', false], // the word forbids compounding
      ['kahnhaus', false],
      ['hauszug', true],
    ],
  },
  ONLYINCOMPOUND: {
    aff: 'COMPOUNDFLAG Z\nONLYINCOMPOUND O\nCOMPOUNDPERMITFLAG P\nCOMPOUNDMIN 2\nSFX S Y 1\nSFX S 0 s/OP .\n',
    dic: '3\narbeit/ZS\nzimmer/Z\nfugen/ZO\n',
    cases: [
      ['arbeitszimmer', true], // a linking form from a suffix kept for compounds
      ['arbeits', false],
      ['fugen', false],
      ['fugenzimmer', true],
      ['zimmerfugen', true],
      ['arbeitzimmer', true],
    ],
  },
  COMPOUNDRULE: {
    aff: 'WORDCHARS 0123456789\nCOMPOUNDMIN 1\nONLYINCOMPOUND c\nCOMPOUNDRULE 2\nCOMPOUNDRULE n*1t\nCOMPOUNDRULE n*mp\n',
    dic: '7\n0/nm\n1/n1\n2/nm\n3/nm\nst/tc\nnd/pc\nth/pc\n',
    cases: [
      ['1st', true],
      ['21st', true],
      ['101st', true],
      ['2nd', true],
      ['22nd', true],
      ['3th', true],
      ['1th', false],
      ['2st', false],
      ['st', false],
      ['1nd', false],
    ],
  },
  'COMPOUNDWORDMAX and COMPOUNDSYLLABLE (Hungarian)': {
    aff: 'LANG hu_HU\nCOMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCOMPOUNDWORDMAX 2\nCOMPOUNDSYLLABLE 4 aeiou\n',
    dic: '4\nab/Z\nba/Z\nlang/Z\nabaeio/Z\n',
    cases: [
      ['abba', true],
      ['ababba', true], // three parts, three vowels
      ['abababba', true], // four vowels
      ['ababababba', false], // five
      ['langabaeio', true], // two words are never limited
      ['ablangabaeio', false],
    ],
  },
  CHECKCOMPOUNDDUP: {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCHECKCOMPOUNDDUP\n',
    dic: '2\nfoo/Z\nbar/Z\n',
    cases: [
      ['foobar', true],
      ['foofoo', false],
      ['foobarfoo', true],
    ],
  },
  CHECKCOMPOUNDREP: {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCHECKCOMPOUNDREP\nREP 1\nREP ie ei\n',
    dic: '4\nkies/Z\nel/Z\nkeisel\nabs/Z\n',
    cases: [
      ['kiesel', false], // "keisel" is a word one replacement away
      ['kiesabs', true],
      ['elabs', true],
    ],
  },
  CHECKCOMPOUNDCASE: {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCHECKCOMPOUNDCASE\n',
    dic: '3\nfoo/Z\nBar/Z\nbaz/Z\n',
    cases: [
      ['foobaz', true],
      ['fooBar', false],
      ['Barfoo', true],
      ['Barbaz', true],
    ],
  },
  'CHECKCOMPOUNDTRIPLE and SIMPLIFIEDTRIPLE': {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCHECKCOMPOUNDTRIPLE\nSIMPLIFIEDTRIPLE\n',
    dic: '3\nschiff/Z\nfahrt/Z\nhaus/Z\n',
    cases: [
      ['schifffahrt', false], // three equal letters
      ['schiffahrt', true], // written with two
      ['schiffhaus', true],
      ['hausschiff', true],
    ],
  },
  CHECKCOMPOUNDPATTERN: {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCHECKCOMPOUNDPATTERN 2\nCHECKCOMPOUNDPATTERN oo e\nCHECKCOMPOUNDPATTERN s/X t\n',
    dic: '5\nfoo/Z\neel/Z\nbar/Z\nhaus/ZX\ntag/Z\nmaus/Z\n',
    cases: [
      ['fooeel', false],
      ['foobar', true],
      ['barfoo', true],
      ['haustag', false], // the pattern asks for the flag on the first part
      ['maustag', true],
      ['hausbar', true],
    ],
  },
  FORCEUCASE: {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nFORCEUCASE U\n',
    dic: '2\nfoo/Z\nbar/ZU\n',
    cases: [
      ['foobar', false],
      ['Foobar', true],
      ['barfoo', true],
      ['bar', true],
    ],
  },
  'COMPOUNDROOT with COMPOUNDWORDMAX': {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nCOMPOUNDWORDMAX 2\nCOMPOUNDROOT R\n',
    dic: '3\nfoo/Z\nbar/Z\nfoobaz/ZR\n',
    cases: [
      ['foobar', true],
      ['foobazbar', false], // the first part is a compound already
      ['foobarfoo', false],
    ],
  },
  'forbidden words and word pairs': {
    aff: 'COMPOUNDFLAG Z\nCOMPOUNDMIN 2\nFORBIDDENWORD !\n',
    dic: '5\nfoo/Z\nbar/Z\nbaz/Z\nfoobar/!\nbar baz\n',
    cases: [
      ['foobar', false], // listed as forbidden
      ['Foobar', false],
      ['barfoo', true],
      ['barbaz', false], // written as two words in the dictionary
      ['foobaz', true],
    ],
  },
  KEEPCASE: {
    aff: 'KEEPCASE K\n',
    dic: '2\nfoo/K\nBar/K\n',
    cases: [
      ['foo', true],
      ['Foo', false],
      ['FOO', false],
      ['Bar', true],
      ['bar', false],
    ],
  },
};

describe.each(Object.entries(fixtures))('%s', (name, { aff, dic, cases }) => {
  const engine = HunspellEngine.fromText(aff, dic);
  it.each(cases)('%s → %s', (word, accepted) => {
    expect(engine.check(word)).toBe(accepted);
  });
  it('agrees with native hunspell', () => {
    const base = join(dir, name.replace(/\W+/g, '-'));
    writeFileSync(`${base}.aff`, `SET UTF-8\n${aff}`);
    writeFileSync(`${base}.dic`, dic);
    const words = cases.map(([word]) => word);
    const native = nativeVerdicts(base, words);
    expect(words.filter((w) => native.get(w) !== engine.check(w))).toEqual([]);
  });
});

describe('compound rules over the parts’ flags', () => {
  const rule = [
    { flag: 'a', repeat: '' },
    { flag: 'b', repeat: '*' },
    { flag: 'c', repeat: '?' },
  ] as const;
  it.each([
    [['a'], true, true],
    [['a', 'b', 'b', 'c'], true, true],
    [['a', 'c'], true, true],
    [['a', 'c', 'c'], false, false],
    [['b'], false, false],
    [['ab', 'bc'], true, true], // a part may carry several flags
  ] as const)('%j whole %s, start %s', (parts, whole, start) => {
    expect(matchesRule(rule, parts, true)).toBe(whole);
    expect(matchesRule(rule, parts, false)).toBe(start);
  });
  it('accepts the start of a longer match', () => {
    expect(
      matchesRule(
        [
          { flag: 'a', repeat: '' },
          { flag: 'b', repeat: '' },
        ],
        ['a'],
        false,
      ),
    ).toBe(true);
    expect(
      matchesRule(
        [
          { flag: 'a', repeat: '' },
          { flag: 'b', repeat: '' },
        ],
        ['a'],
        true,
      ),
    ).toBe(false);
  });
});
