// The source form: which fields each type shows, their labels, and the form's text values.

import { formatNames, parseNames } from '../citations/names';
import { emptySource, readSource, sourceTypes, type BibSource, type SourceType, type TextField } from '../citations/types';
import type { Source } from '../model/types';
import type { ImportedSource } from './imported';

export type FormField = TextField | 'editors';

export const typeLabels: Record<SourceType, string> = {
  book: 'Libro',
  article: 'Articolo di rivista',
  chapter: 'Capitolo di un libro',
  thesis: 'Tesi',
  web: 'Pagina web',
  report: 'Rapporto / documento',
  other: 'Altro',
};

export const typeFields: Record<SourceType, FormField[]> = {
  book: ['publisher', 'place', 'year', 'edition', 'isbn', 'doi', 'url'],
  article: ['container', 'year', 'volume', 'issue', 'pages', 'doi', 'url'],
  chapter: ['container', 'editors', 'publisher', 'place', 'year', 'pages', 'isbn', 'doi'],
  thesis: ['institution', 'year', 'url'],
  web: ['container', 'year', 'url', 'accessed'],
  report: ['publisher', 'place', 'year', 'url', 'doi'],
  other: ['container', 'publisher', 'place', 'year', 'url'],
};

const fieldLabels: Partial<Record<FormField, string>> = {
  publisher: 'Editore',
  place: 'Luogo di edizione',
  year: 'Anno',
  edition: 'Edizione (n.)',
  isbn: 'ISBN',
  doi: 'DOI',
  url: 'Indirizzo web',
  volume: 'Volume / annata',
  issue: 'Numero',
  pages: 'Pagine (es. 45-67)',
  institution: 'Università',
  accessed: 'Consultato il',
  editors: 'Curatori',
};

/** The label of a form field; the container's depends on the type. */
export function fieldLabel(field: FormField, type: SourceType): string {
  if (field !== 'container') return fieldLabels[field] ?? field;
  if (type === 'article') return 'Rivista';
  if (type === 'chapter') return 'Titolo del volume';
  if (type === 'web') return 'Nome del sito';
  return 'Collana / contenitore';
}

/** The form's values: every text field, and the name lists as text. */
export type SourceFormValues = Record<TextField, string> & { type: SourceType; authors: string; editors: string };

export function formValues(source: Partial<Source> | ImportedSource | null): SourceFormValues {
  const full: Omit<BibSource, 'id' | 'createdAt'> = source ? readSource(source as Partial<Source>) : emptySource();
  const { authors, editors, ...rest } = full as BibSource;
  const values = { ...rest, authors: formatNames(authors), editors: formatNames(editors) } as SourceFormValues & {
    id?: string;
    createdAt?: number;
  };
  delete values.id;
  delete values.createdAt;
  return values;
}

/** The source fields a form holds: texts trimmed, names parsed. */
export function formSource(values: SourceFormValues): ImportedSource {
  const source = emptySource();
  for (const key of Object.keys(source) as Array<keyof ImportedSource>) {
    if (key === 'authors' || key === 'editors' || key === 'type') continue;
    source[key] = (values[key] ?? '').trim();
  }
  source.type = sourceTypes.includes(values.type) ? values.type : 'book';
  source.authors = parseNames(values.authors);
  source.editors = parseNames(values.editors);
  return source;
}
