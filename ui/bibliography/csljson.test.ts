import { describe, expect, it } from 'vitest';
import { parseCslJson } from './csljson';
import { ImportError } from './imported';

describe('CSL-JSON import', () => {
  it('maps types, names, dates and fields of a reference-manager export', () => {
    const items = [
      {
        id: 'levi1958',
        type: 'book',
        title: '  Se questo è un uomo ',
        author: [{ family: 'Levi', given: 'Primo' }, { literal: 'Centro Studi' }, { given: 'Solo nome' }],
        issued: { 'date-parts': [[1958, 3, 7]] },
        publisher: 'Einaudi',
        'publisher-place': 'Torino',
        edition: 2,
        ISBN: '978-88-06-21925-3',
      },
      {
        id: 'a',
        type: 'article-journal',
        title: 'Articolo',
        'container-title': 'Rivista',
        volume: '12',
        issue: '3',
        page: '45-67',
        DOI: '10.1000/x',
        issued: { raw: '2020-05' },
      },
      { id: 'c', type: 'chapter', title: 'Capitolo', editor: [{ family: 'Neri', given: 'Giulia' }], 'container-title': 'Volume' },
      { id: 't', type: 'thesis', title: 'Tesi', publisher: 'Università di Pavia', issued: { 'date-parts': [['2021']] } },
      { id: 'w', type: 'webpage', title: 'Pagina', URL: 'https://example.org', accessed: { 'date-parts': [[2024, 3, 5]] } },
      { id: 'p', type: 'paper-conference', title: 'Atti' },
      { id: 'r', type: 'report', title: 'Rapporto', note: 'appunto' },
      { id: 'd', type: 'dataset', title: 'Dati' },
    ];
    const { sources, keys, skipped } = parseCslJson(JSON.stringify(items));
    expect(skipped).toEqual([]);
    expect(keys).toEqual(['levi1958', 'a', 'c', 't', 'w', 'p', 'r', 'd']);
    expect(sources.map((source) => source.type)).toEqual(['book', 'article', 'chapter', 'thesis', 'web', 'article', 'report', 'other']);
    expect(sources[0]).toMatchObject({
      title: 'Se questo è un uomo',
      authors: [
        { family: 'Levi', given: 'Primo' },
        { family: 'Centro Studi', given: '' },
      ],
      year: '1958',
      publisher: 'Einaudi',
      place: 'Torino',
      edition: '2',
    });
    expect(sources[1]).toMatchObject({ container: 'Rivista', volume: '12', issue: '3', pages: '45-67', doi: '10.1000/x', year: '2020' });
    expect(sources[2].editors).toEqual([{ family: 'Neri', given: 'Giulia' }]);
    expect(sources[3]).toMatchObject({ institution: 'Università di Pavia', year: '2021' });
    expect(sources[4]).toMatchObject({ url: 'https://example.org', accessed: '2024-03-05' });
    expect(sources[6].note).toBe('appunto');
  });

  it('reads an object with items', () => {
    expect(parseCslJson('{"items":[{"title":"Uno"}]}').sources[0]).toMatchObject({ type: 'other', title: 'Uno' });
  });

  it.each([
    ['not JSON', '{"items": [', 'not-json'],
    ['a single object', '{"title": "Uno"}', 'not-csl'],
    ['a number', '42', 'not-csl'],
  ])('refuses %s', (_name, text, code) => {
    let error: unknown;
    try {
      parseCslJson(text);
    } catch (caught) {
      error = caught;
    }
    expect(error).toBeInstanceOf(ImportError);
    expect((error as ImportError).code).toBe(code);
  });

  it('reports items that are not objects or have no title, and keeps the rest', () => {
    const result = parseCslJson(
      JSON.stringify([
        null,
        'testo',
        [1],
        { id: 'x' },
        { id: 'ok', title: 'Buono', author: 'non una lista', issued: { 'date-parts': 'rotto' } },
      ]),
    );
    expect(result.sources.map((source) => [source.title, source.authors, source.year])).toEqual([['Buono', [], '']]);
    expect(result.skipped.map((entry) => [entry.key, entry.reason])).toEqual([
      ['1', 'voce non valida'],
      ['2', 'voce non valida'],
      ['3', 'voce non valida'],
      ['x', 'voce senza titolo'],
    ]);
  });
});
