import { describe, expect, it } from 'vitest';
import { parseMyThes, parseThesaurusEntries, parseThesaurusJson, parseThesaurusTable, serialiseThesaurus } from './thesaurus';

const MYTHES = [
  'UTF-8',
  'felice|2',
  '(agg.)|contento|lieto (letterario)|triste (antonimo)|stato d’animo (iperonimo)',
  '(agg.)|beato (similar term)|contento|infelice (Antonym)',
  'casa|1',
  '-|abitazione|dimora',
  'casa|1',
  '-|magione|casa',
  '(broken line without head',
].join('\n');

describe('MyThes thesauri', () => {
  const thesaurus = parseMyThes(MYTHES);
  it('sorts terms by their markers', () => {
    expect(thesaurus.get('felice')).toEqual({ synonyms: ['contento', 'lieto', 'beato'], antonyms: ['triste', 'infelice'] });
  });
  it('merges entries of the same head word and drops the head word itself', () => {
    expect(thesaurus.get('casa')).toEqual({ synonyms: ['abitazione', 'dimora', 'magione'], antonyms: [] });
    expect(thesaurus.size).toBe(2);
  });
});

describe('tables and lists', () => {
  it.each([
    [
      '`=>` lines',
      'auto, macchina => automobile | vettura',
      false,
      [
        ['auto', ['automobile', 'vettura'], []],
        ['macchina', ['automobile', 'vettura'], []],
      ],
    ],
    [
      'a table with a title row',
      'parola;sinonimi;contrari\nalto;"elevato"|slanciato;basso',
      false,
      [['alto', ['elevato', 'slanciato'], ['basso']]],
    ],
    ['a tab table', 'alto\televato\tbasso', false, [['alto', ['elevato'], ['basso']]]],
    [
      'a plain line',
      'rapido, veloce|svelto',
      false,
      [
        ['rapido', ['veloce', 'svelto'], []],
        ['veloce', ['rapido', 'svelto'], []],
        ['svelto', ['rapido', 'veloce'], []],
      ],
    ],
    ['antonyms only', 'alto;basso,piccolo', true, [['alto', [], ['basso', 'piccolo']]]],
    ['comments and blank lines', '# note\n// note\n\n', false, []],
  ] as const)('reads %s', (_name, text, antonymsOnly, expected) => {
    const entries = [...parseThesaurusTable(text, antonymsOnly)].map(([w, e]) => [w, e.synonyms, e.antonyms]);
    expect(entries).toEqual(expected);
  });

  it.each([
    ['a list of objects', '[{"word":"alto","synonyms":["elevato"],"antonyms":["basso"]},{"term":"basso","synonyms":["piccolo"]}]'],
    ['an object of objects and lists', '{"alto":{"synonyms":["elevato"],"antonyms":["basso"]},"basso":["piccolo"]}'],
  ])('reads JSON: %s', (_name, text) => {
    const thesaurus = parseThesaurusJson(text);
    expect(thesaurus.get('alto')).toEqual({ synonyms: ['elevato'], antonyms: ['basso'] });
    expect(thesaurus.get('basso')).toEqual({ synonyms: ['piccolo'], antonyms: [] });
    expect(parseThesaurusJson(text, true).get('alto')).toEqual({ synonyms: [], antonyms: ['elevato', 'basso'] });
  });

  it('stores and reads back entries', () => {
    const thesaurus = parseMyThes(MYTHES);
    const stored = serialiseThesaurus(thesaurus);
    expect(stored.split('\n')[0]).toBe('felice\tcontento|lieto|beato\ttriste|infelice');
    expect(parseThesaurusEntries(stored)).toEqual(thesaurus);
  });
});
