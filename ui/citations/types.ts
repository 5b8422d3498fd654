// The bibliography record as the formatter reads it, and the citation styles.

import type { Source, TextRun } from '../model/types';

export type SourceType = 'book' | 'article' | 'chapter' | 'thesis' | 'web' | 'report' | 'other';

export const sourceTypes: readonly SourceType[] = ['book', 'article', 'chapter', 'thesis', 'web', 'report', 'other'];

export interface PersonName {
  family: string;
  given: string;
}

/** A source with every field present: lists of names and trimmed texts (empty = absent). */
export interface BibSource {
  id: string;
  createdAt: number;
  type: SourceType;
  authors: PersonName[];
  editors: PersonName[];
  title: string;
  container: string;
  publisher: string;
  place: string;
  year: string;
  volume: string;
  issue: string;
  pages: string;
  edition: string;
  doi: string;
  isbn: string;
  url: string;
  accessed: string;
  institution: string;
  note: string;
}

export type TextField = Exclude<keyof BibSource, 'id' | 'createdAt' | 'type' | 'authors' | 'editors'>;

export const textFields: readonly TextField[] = [
  'title',
  'container',
  'publisher',
  'place',
  'year',
  'volume',
  'issue',
  'pages',
  'edition',
  'doi',
  'isbn',
  'url',
  'accessed',
  'institution',
  'note',
];

export type StyleId = 'umanistico' | 'chicago' | 'apa' | 'mla' | 'iso690';
export type StyleKind = 'note' | 'author-date';
export type NoteMode = 'full' | 'short' | 'ivi' | 'ibidem';

export interface CitationStyle {
  id: StyleId;
  label: string;
  kind: StyleKind;
  hint: string;
}

export const citationStyles: readonly CitationStyle[] = [
  {
    id: 'umanistico',
    label: 'Umanistico italiano (note)',
    kind: 'note',
    hint: 'Citazioni in nota a piè di pagina, con Ivi e Ibidem. Diffuso in lettere, storia, filosofia, giurisprudenza.',
  },
  {
    id: 'chicago',
    label: 'Chicago (note e bibliografia)',
    kind: 'note',
    hint: 'Note a piè di pagina in stile Chicago 17ª ed., con forma breve dopo la prima citazione.',
  },
  {
    id: 'apa',
    label: 'APA 7 (autore-data)',
    kind: 'author-date',
    hint: '(Rossi, 2020, p. 23). Diffuso in psicologia, scienze sociali, economia, scienze della formazione.',
  },
  { id: 'mla', label: 'MLA 9 (autore-pagina)', kind: 'author-date', hint: '(Rossi 23). Diffuso negli studi linguistici e letterari.' },
  {
    id: 'iso690',
    label: 'ISO 690 (autore-data)',
    kind: 'author-date',
    hint: '(Rossi, 2020, p. 23) con bibliografia secondo la norma ISO 690, usata da molte biblioteche italiane.',
  },
];

/** The style of an id; an unknown id is `umanistico`. */
export function styleOf(id: unknown): CitationStyle {
  return citationStyles.find((style) => style.id === id) ?? citationStyles[0];
}

export function isNoteStyle(id: unknown): boolean {
  return styleOf(id).kind === 'note';
}

export type Runs = TextRun[];

const text = (value: unknown): string => {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
};

function names(value: unknown): PersonName[] {
  if (!Array.isArray(value)) return [];
  const list: PersonName[] = [];
  for (const item of value) {
    if (!item || typeof item !== 'object') continue;
    const family = text((item as Record<string, unknown>).family);
    const given = text((item as Record<string, unknown>).given);
    if (family || given) list.push(family ? { family, given } : { family: given, given: '' });
  }
  return list;
}

const readCache = new WeakMap<object, BibSource>();

/**
 * The full record of a stored source: unknown types become `other`, missing texts empty,
 * names without a family name take the given name as family. Remembered per object, since
 * stored sources are never changed in place.
 */
export function readSource(raw: Partial<Source> | BibSource): BibSource {
  const cached = readCache.get(raw);
  if (cached) return cached;
  const record = raw as Record<string, unknown>;
  const type = sourceTypes.includes(record.type as SourceType) ? (record.type as SourceType) : record.type === undefined ? 'book' : 'other';
  const source = {
    id: text(record.id),
    createdAt: typeof record.createdAt === 'number' ? record.createdAt : 0,
    type,
    authors: names(record.authors),
    editors: names(record.editors),
  } as BibSource;
  for (const field of textFields) source[field] = text(record[field]);
  readCache.set(raw, source);
  return source;
}

/** A new empty source: a book with empty lists and texts. */
export function emptySource(): Omit<BibSource, 'id' | 'createdAt'> {
  const source = { type: 'book', authors: [], editors: [] } as unknown as Omit<BibSource, 'id' | 'createdAt'>;
  for (const field of textFields) source[field] = '';
  return source;
}
