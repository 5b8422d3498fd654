import { describe, expect, it } from 'vitest';
import { bibliographyEntry, sortSources } from './entries';
import { formatNames, parseNames, sourceLabel } from './names';
import { citationInline, citationNote } from './notes';
import { formatLocator, LocatorForm, shortTitle } from './rules';
import { runsToHtml, runsToMarkdown } from './runs';
import type { SourceType, StyleId } from './types';
import type { Source } from '../model/types';

const n = (family: string, given = '') => ({ family, given });

// One source of every type; the expected strings below are written from the style rules.
const sources: Record<SourceType, Source> = {
  book: {
    id: 'b',
    type: 'book',
    authors: [n('Rode', 'Primo')],
    title: 'Se questo è un uomo',
    publisher: 'Einaudi',
    place: 'Torino',
    year: '1958',
    edition: '2',
    isbn: '978-88-06-21925-3',
  },
  article: {
    id: 'a',
    type: 'article',
    authors: [n('Rossi', 'Mario'), n('Bianchi', 'Anna')],
    title: 'La mobilità dolce: un bilancio',
    container: 'Rivista di studi urbani',
    volume: '12',
    issue: '3',
    year: 2020,
    pages: '45-67',
    doi: '10.1000/xyz123',
  },
  chapter: {
    id: 'c',
    type: 'chapter',
    authors: [n('Verdi', 'Luca')],
    editors: [n('Neri', 'Giulia Maria')],
    title: 'Città e memoria',
    container: 'Paesaggi urbani',
    publisher: 'Il Mulino',
    place: 'Bologna',
    year: '2019',
    pages: '101 - 120',
  },
  thesis: {
    id: 't',
    type: 'thesis',
    authors: [n('Gallo', 'Sara')],
    title: 'Tram e periferie',
    institution: 'Università di Pavia',
    year: '2021',
    url: 'https://example.org/tesi',
  },
  web: {
    id: 'w',
    type: 'web',
    authors: [],
    title: 'Piano nazionale della ciclabilità. Sintesi',
    container: 'Ministero dei trasporti',
    year: '2022',
    url: 'https://www.mit.gov.it/ciclabilita',
    accessed: '2024-03-05',
  },
  report: {
    id: 'r',
    type: 'report',
    authors: [n('Istat')],
    title: 'Rapporto annuale 2023',
    publisher: 'Istat',
    place: 'Roma',
    year: '2023',
    url: 'https://www.istat.it/rapporto',
    doi: 'https://doi.org/10.1481/istat.2023',
  },
  other: {
    id: 'o',
    type: 'other',
    authors: [n('Rossi', 'Mario'), n('Bianchi', 'Anna'), n('Verdi', 'Luca')],
    title: 'Mappe della città lenta: percorsi e luoghi del camminare urbano',
    container: 'Quaderni',
    publisher: 'Polis',
    place: 'Milano',
    year: '',
  },
};

const md = runsToMarkdown;

describe('notes in the note styles (Italian thesis, locator 23)', () => {
  const table: Array<[SourceType, StyleId, string, string]> = [
    // type, style, full note, short note
    ['book', 'umanistico', 'P. Rode, *Se questo è un uomo*, Einaudi, Torino 1958, p. 23.', 'Rode, *Se questo è un uomo*, p. 23.'],
    ['book', 'chicago', 'Primo Rode, *Se questo è un uomo* (Torino: Einaudi, 1958), 23.', 'Rode, *Se questo è un uomo*, 23.'],
    [
      'article',
      'umanistico',
      'M. Rossi, A. Bianchi, «La mobilità dolce: un bilancio», in *Rivista di studi urbani*, 12, 3 (2020), pp. 45–67: p. 23.',
      'Rossi e Bianchi, «La mobilità dolce», p. 23.',
    ],
    [
      'article',
      'chicago',
      'Mario Rossi e Anna Bianchi, «La mobilità dolce: un bilancio», *Rivista di studi urbani* 12, n. 3 (2020): 23.',
      'Rossi e Bianchi, «La mobilità dolce», 23.',
    ],
    [
      'chapter',
      'umanistico',
      'L. Verdi, «Città e memoria», in G. M. Neri (a cura di), *Paesaggi urbani*, Il Mulino, Bologna 2019, p. 23.',
      'Verdi, «Città e memoria», p. 23.',
    ],
    [
      'chapter',
      'chicago',
      'Luca Verdi, «Città e memoria», in *Paesaggi urbani* (Bologna: Il Mulino, 2019), 23.',
      'Verdi, «Città e memoria», 23.',
    ],
    ['thesis', 'umanistico', 'S. Gallo, *Tram e periferie*, 2021, p. 23.', 'Gallo, *Tram e periferie*, p. 23.'],
    ['thesis', 'chicago', 'Sara Gallo, *Tram e periferie* (2021), 23.', 'Gallo, *Tram e periferie*, 23.'],
    [
      'web',
      'umanistico',
      '*Piano nazionale della ciclabilità. Sintesi*, Ministero dei trasporti, https://www.mit.gov.it/ciclabilita (consultato il 5 marzo 2024).',
      '*Piano nazionale della ciclabilità*, p. 23.',
    ],
    [
      'web',
      'chicago',
      '«Piano nazionale della ciclabilità. Sintesi», Ministero dei trasporti, https://www.mit.gov.it/ciclabilita.',
      '*Piano nazionale della ciclabilità*, 23.',
    ],
    ['report', 'umanistico', 'Istat, *Rapporto annuale 2023*, Istat, Roma 2023, p. 23.', 'Istat, *Rapporto annuale 2023*, p. 23.'],
    ['report', 'chicago', 'Istat, *Rapporto annuale 2023* (Roma: Istat, 2023), 23.', 'Istat, *Rapporto annuale 2023*, 23.'],
    [
      'other',
      'umanistico',
      'M. Rossi, A. Bianchi, L. Verdi, *Mappe della città lenta: percorsi e luoghi del camminare urbano*, Polis, Milano, p. 23.',
      'Rossi e Bianchi e Verdi, *Mappe della città lenta*, p. 23.',
    ],
    [
      'other',
      'chicago',
      'Mario Rossi, Anna Bianchi e Luca Verdi, *Mappe della città lenta: percorsi e luoghi del camminare urbano* (Milano: Polis), 23.',
      'Rossi e Bianchi e Verdi, *Mappe della città lenta*, 23.',
    ],
  ];
  it.each(table)('%s in %s', (type, style, full, short) => {
    expect(md(citationNote(sources[type], '23', style, 'full', 'it'))).toBe(full);
    expect(md(citationNote(sources[type], '23', style, 'short', 'it'))).toBe(short);
  });

  it.each([
    ['umanistico', '*Ivi*, p. 25.', '*Ibidem.*'],
    ['chicago', 'Ibid., 25.', 'Ibid.'],
  ] as const)('ivi and ibidem in %s', (style, ivi, ibidem) => {
    for (const source of Object.values(sources)) {
      expect(md(citationNote(source, '25', style, 'ivi', 'it'))).toBe(ivi);
      expect(md(citationNote(source, '', style, 'ibidem', 'it'))).toBe(ibidem);
    }
  });

  it('a quoted title that ends the entry is not followed by a second stop', () => {
    const bare = { id: 'q', type: 'article', authors: [n('Rossi', 'Mario')], title: 'Titolo' };
    expect(md(bibliographyEntry(bare, 'mla', 'it'))).toBe('Rossi, Mario. «Titolo.»');
    expect(md(bibliographyEntry(bare, 'chicago', 'en'))).toBe('Rossi, Mario. “Titolo.”');
  });

  it('a Chicago article note without locator gives its page range', () => {
    expect(md(citationNote(sources.article, '', 'chicago', 'full', 'it'))).toBe(
      'Mario Rossi e Anna Bianchi, «La mobilità dolce: un bilancio», *Rivista di studi urbani* 12, n. 3 (2020): 45–67.',
    );
  });
});

describe('author-date references (locator 23)', () => {
  const table: Array<[SourceType, string, string, string]> = [
    // type, apa, mla, iso690
    ['book', '(Rode, 1958, p. 23)', '(Rode 23)', '(Rode, 1958, p. 23)'],
    ['article', '(Rossi & Bianchi, 2020, p. 23)', '(Rossi e Bianchi 23)', '(Rossi e Bianchi, 2020, p. 23)'],
    ['chapter', '(Verdi, 2019, p. 23)', '(Verdi 23)', '(Verdi, 2019, p. 23)'],
    ['thesis', '(Gallo, 2021, p. 23)', '(Gallo 23)', '(Gallo, 2021, p. 23)'],
    [
      'web',
      '(Piano nazionale della ciclabilità, 2022, p. 23)',
      '(«Piano nazionale della ciclabilità» 23)',
      '(Piano nazionale della ciclabilità, 2022, p. 23)',
    ],
    ['report', '(Istat, 2023, p. 23)', '(Istat 23)', '(Istat, 2023, p. 23)'],
    ['other', '(Rossi et al., s.d., p. 23)', '(Rossi et al. 23)', '(Rossi et al., s.d., p. 23)'],
  ];
  it.each(table)('%s', (type, apa, mla, iso) => {
    expect(md(citationInline(sources[type], '23', 'apa', 'it'))).toBe(apa);
    expect(md(citationInline(sources[type], '23', 'mla', 'it'))).toBe(mla);
    expect(md(citationInline(sources[type], '23', 'iso690', 'it'))).toBe(iso);
  });

  it('leaves the locator out when there is none, and takes a range with the pages label', () => {
    expect(md(citationInline(sources.book, '', 'apa', 'it'))).toBe('(Rode, 1958)');
    expect(md(citationInline(sources.book, '', 'mla', 'it'))).toBe('(Rode)');
    expect(md(citationInline(sources.book, '12-15', 'apa', 'it'))).toBe('(Rode, 1958, pp. 12–15)');
    expect(md(citationInline(sources.book, '12-15', 'mla', 'it'))).toBe('(Rode 12–15)');
  });
});

describe('bibliography entries (Italian thesis)', () => {
  const table: Array<[SourceType, StyleId, string]> = [
    ['book', 'apa', 'Rode, P. (1958). *Se questo è un uomo* (2ª ed.). Einaudi.'],
    ['book', 'mla', 'Rode, Primo. *Se questo è un uomo.* 2ª ed., Einaudi, 1958.'],
    ['book', 'iso690', 'RODE, Primo. *Se questo è un uomo.* 2ª ed. Torino: Einaudi, 1958. ISBN 978-88-06-21925-3.'],
    ['book', 'chicago', 'Rode, Primo. *Se questo è un uomo.* Torino: Einaudi, 1958.'],
    ['book', 'umanistico', 'Rode, Primo, *Se questo è un uomo*, 2ª ed., Einaudi, Torino 1958.'],
    [
      'article',
      'apa',
      'Rossi, M., & Bianchi, A. (2020). La mobilità dolce: un bilancio. *Rivista di studi urbani*, *12*(3), 45–67. https://doi.org/10.1000/xyz123',
    ],
    [
      'article',
      'mla',
      'Rossi, Mario e Anna Bianchi. «La mobilità dolce: un bilancio.» *Rivista di studi urbani*, vol. 12, n. 3, 2020, pp. 45–67. https://doi.org/10.1000/xyz123.',
    ],
    [
      'article',
      'iso690',
      'ROSSI, Mario; BIANCHI, Anna. La mobilità dolce: un bilancio. *Rivista di studi urbani.* 2020, vol. 12, n. 3, pp. 45–67. DOI: 10.1000/xyz123.',
    ],
    [
      'article',
      'chicago',
      'Rossi, Mario e Anna Bianchi. «La mobilità dolce: un bilancio.» *Rivista di studi urbani* 12, n. 3 (2020): 45–67. https://doi.org/10.1000/xyz123.',
    ],
    [
      'article',
      'umanistico',
      'Rossi, Mario, Bianchi, Anna, «La mobilità dolce: un bilancio», in *Rivista di studi urbani*, 12, 3 (2020), pp. 45–67.',
    ],
    ['chapter', 'apa', 'Verdi, L. (2019). Città e memoria. In G. M. Neri (A cura di), *Paesaggi urbani* (pp. 101–120). Il Mulino.'],
    ['chapter', 'mla', 'Verdi, Luca. «Città e memoria.» *Paesaggi urbani*, a cura di Giulia Maria Neri, Il Mulino, 2019, pp. 101–120.'],
    [
      'chapter',
      'iso690',
      'VERDI, Luca. Città e memoria. In: NERI, Giulia Maria (a cura di). *Paesaggi urbani.* Bologna: Il Mulino, 2019, pp. 101–120.',
    ],
    [
      'chapter',
      'chicago',
      'Verdi, Luca. «Città e memoria.» In *Paesaggi urbani*, a cura di Giulia Maria Neri, 101–120. Bologna: Il Mulino, 2019.',
    ],
    [
      'chapter',
      'umanistico',
      'Verdi, Luca, «Città e memoria», in G. M. Neri (a cura di), *Paesaggi urbani*, Il Mulino, Bologna 2019, pp. 101–120.',
    ],
    ['thesis', 'apa', 'Gallo, S. (2021). *Tram e periferie* [Tesi, Università di Pavia]. https://example.org/tesi'],
    ['thesis', 'mla', 'Gallo, Sara. *Tram e periferie.* 2021.'],
    ['thesis', 'iso690', 'GALLO, Sara. *Tram e periferie.* Tesi, Università di Pavia, 2021.'],
    ['thesis', 'chicago', 'Gallo, Sara. *Tram e periferie.* 2021.'],
    ['thesis', 'umanistico', 'Gallo, Sara, *Tram e periferie*, tesi, Università di Pavia, 2021.'],
    ['web', 'apa', '(2022). *Piano nazionale della ciclabilità. Sintesi.* Ministero dei trasporti. https://www.mit.gov.it/ciclabilita'],
    [
      'web',
      'mla',
      '*Piano nazionale della ciclabilità. Sintesi.* Ministero dei trasporti, 2022, www.mit.gov.it/ciclabilita. Consultato il 5 marzo 2024.',
    ],
    [
      'web',
      'iso690',
      '*Piano nazionale della ciclabilità. Sintesi* [online]. Ministero dei trasporti. 2022. [consultato il 5 marzo 2024]. URL: https://www.mit.gov.it/ciclabilita',
    ],
    [
      'web',
      'chicago',
      '«Piano nazionale della ciclabilità. Sintesi.» Ministero dei trasporti. Consultato il 5 marzo 2024. https://www.mit.gov.it/ciclabilita.',
    ],
    [
      'web',
      'umanistico',
      '*Piano nazionale della ciclabilità. Sintesi*, Ministero dei trasporti, 2022, https://www.mit.gov.it/ciclabilita (consultato il 5 marzo 2024).',
    ],
    ['report', 'apa', 'Istat. (2023). *Rapporto annuale 2023*. Istat. https://doi.org/10.1481/istat.2023'],
    ['report', 'mla', 'Istat. *Rapporto annuale 2023.* Istat, 2023. https://doi.org/10.1481/istat.2023.'],
    ['report', 'iso690', 'ISTAT. *Rapporto annuale 2023.* Roma: Istat, 2023. DOI: 10.1481/istat.2023.'],
    ['report', 'chicago', 'Istat. *Rapporto annuale 2023.* Roma: Istat, 2023. https://doi.org/10.1481/istat.2023.'],
    ['report', 'umanistico', 'Istat, *Rapporto annuale 2023*, Istat, Roma 2023.'],
    [
      'other',
      'apa',
      'Rossi, M., Bianchi, A., & Verdi, L. (s.d.). *Mappe della città lenta: percorsi e luoghi del camminare urbano*. Polis.',
    ],
    ['other', 'mla', 'Rossi, Mario et al. *Mappe della città lenta: percorsi e luoghi del camminare urbano.* Polis.'],
    [
      'other',
      'iso690',
      'ROSSI, Mario; BIANCHI, Anna; VERDI, Luca. *Mappe della città lenta: percorsi e luoghi del camminare urbano.* Milano: Polis.',
    ],
    [
      'other',
      'chicago',
      'Rossi, Mario, Anna Bianchi, e Luca Verdi. *Mappe della città lenta: percorsi e luoghi del camminare urbano.* Milano: Polis.',
    ],
    [
      'other',
      'umanistico',
      'Rossi, Mario, Bianchi, Anna, Verdi, Luca, *Mappe della città lenta: percorsi e luoghi del camminare urbano*, Polis, Milano.',
    ],
  ];
  it.each(table)('%s in %s', (type, style, expected) => {
    expect(md(bibliographyEntry(sources[type], style, 'it'))).toBe(expected);
  });
});

describe('label language', () => {
  it('a German thesis prints S. for pages and „…“ quotes', () => {
    expect(md(citationNote(sources.article, '12-15', 'umanistico', 'full', 'de'))).toBe(
      'M. Rossi, A. Bianchi, „La mobilità dolce: un bilancio“, in *Rivista di studi urbani*, 12, 3 (2020), S. 45–67: S. 12–15.',
    );
    expect(md(citationNote(sources.book, '25', 'umanistico', 'ivi', 'de'))).toBe('*Ebd.*, S. 25.');
  });

  it('an English Chicago bibliography with three authors uses "and"', () => {
    const three = { ...sources.book, authors: [n('Rossi', 'Mario'), n('Bianchi', 'Anna'), n('Verdi', 'Luca')] };
    expect(md(bibliographyEntry(three, 'chicago', 'en'))).toBe(
      'Rossi, Mario, Anna Bianchi, and Luca Verdi. *Se questo è un uomo.* Torino: Einaudi, 1958.',
    );
  });

  it('a language without its own column uses English words and quotes; a tag is cut at the hyphen', () => {
    expect(md(citationNote(sources.article, '', 'umanistico', 'short', 'nl'))).toBe('Rossi and Bianchi, “La mobilità dolce”.');
    expect(md(citationNote(sources.book, '', 'umanistico', 'ibidem', 'pt-BR'))).toBe('*Ibidem.*');
  });

  it('an access date is written in the label language; other text stays as typed', () => {
    const web = { ...sources.web, accessed: '2024-03-05' };
    expect(md(bibliographyEntry(web, 'chicago', 'en'))).toContain('Accessed March 5, 2024.');
    expect(md(bibliographyEntry({ ...web, accessed: 'primavera 2024' }, 'umanistico', 'it'))).toContain('(consultato il primavera 2024)');
    expect(md(bibliographyEntry({ ...web, accessed: '2024-02-30' }, 'umanistico', 'it'))).toContain('(consultato il 2024-02-30)');
  });

  it('an unknown style reads as umanistico', () => {
    expect(citationNote(sources.book, '23', 'vancouver', 'full', 'it')).toEqual(
      citationNote(sources.book, '23', 'umanistico', 'full', 'it'),
    );
  });
});

describe('small rules', () => {
  it.each([
    ['12-15', 'pp. 12–15', '12–15'],
    ['12 – 15', 'pp. 12–15', '12–15'],
    ['12--15', 'pp. 12–15', '12–15'],
    ['12', 'p. 12', '12'],
    ['12, 14', 'pp. 12, 14', '12, 14'],
    ['cap. 3', 'cap. 3', 'cap. 3'],
    ['  ', '', ''],
  ])('locator %j', (typed, labelled, bare) => {
    expect(formatLocator(typed, 'it')).toBe(labelled);
    expect(formatLocator(typed, 'it', LocatorForm.Bare)).toBe(bare);
  });

  it.each([
    ['Se questo è un uomo', 'Se questo è un uomo'],
    ['Storia: una introduzione', 'Storia'],
    ['Uno due tre quattro cinque sei sette', 'Uno due tre quattro'],
    ['Perché? Una domanda', 'Perché'],
  ])('short title of %j', (title, short) => expect(shortTitle(title)).toBe(short));

  it('names round-trip through text, with commas, plain forms and family-only names', () => {
    const parsed = parseNames('Rode, Primo; Duvoziz, Rovoz\nMaria Grazia  Deledda;Omero');
    expect(parsed).toEqual([n('Rode', 'Primo'), n('Duvoziz', 'Rovoz'), n('Deledda', 'Maria Grazia'), n('Omero')]);
    expect(formatNames(parsed)).toBe('Rode, Primo; Duvoziz, Rovoz; Deledda, Maria Grazia; Omero');
    expect(parseNames(' ; \n ')).toEqual([]);
  });

  it('initials split at spaces and hyphens', () => {
    const jean = { ...sources.book, authors: [n('Sartre', 'jean-paul charles')] };
    expect(md(citationNote(jean, '', 'umanistico', 'full', 'it'))).toBe('J. P. C. Sartre, *Se questo è un uomo*, Einaudi, Torino 1958.');
  });

  it('source labels for lists', () => {
    expect(sourceLabel(sources.article)).toBe('Rossi e Bianchi 2020 – La mobilità dolce: un bilancio');
    expect(sourceLabel(sources.other)).toBe('Rossi et al. – Mappe della città lenta: percorsi e luoghi del camminare urbano');
    expect(sourceLabel(sources.web)).toBe('Ministero dei trasporti 2022 – Piano nazionale della ciclabilità. Sintesi');
    expect(sourceLabel({ id: 'x' })).toBe('Senza autore – Senza titolo');
  });

  it('sorting follows Italian collation and places D\u2019Annunzio and d\u2019Annunzio together', () => {
    const list = [
      { id: '1', authors: [n("d'Annunzio", 'Gabriele')], title: 'Alcyone', year: '1903' },
      { id: '2', authors: [n('Deledda', 'Grazia')], title: 'Canne al vento', year: '1913' },
      { id: '3', authors: [n("D'Annunzio", 'Gabriele')], title: 'Il piacere', year: '1889' },
      { id: '4', authors: [], title: 'Anonimo veneziano', year: '' },
      { id: '5', authors: [n('Éluard', 'Paul')], title: 'Capitale', year: '1926' },
    ];
    expect(sortSources(list).map((source) => source.id)).toEqual(['4', '3', '1', '2', '5']);
  });

  it('HTML of runs escapes service text and wraps italics', () => {
    expect(runsToHtml([{ text: '<img src=x onerror=alert(1)> & ' }, { text: 'Titolo "primo"', italic: true }])).toBe(
      '&lt;img src=x onerror=alert(1)&gt; &amp; <i>Titolo &quot;primo&quot;</i>',
    );
  });
});
