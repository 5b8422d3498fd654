// Errors of dictionary import and download, with the user-facing Italian texts.

export type DictionaryErrorCode =
  | 'too-large'
  | 'archive-empty'
  | 'archive-unreadable'
  | 'archive-slow'
  | 'no-thesaurus-entries'
  | 'no-words'
  | 'missing-pair'
  | 'bad-address'
  | 'download';

export const MESSAGES = {
  tooLarge: 'Il file {name} è troppo grande (massimo 80 MB).',
  archiveEmpty: 'Nell’archivio non c’è nessun dizionario (.dic con .aff) né thesaurus (.dat).',
  archiveUnreadable: 'Non riesco ad aprire l’archivio {name}.',
  archiveSlow: 'L’archivio {name} richiede troppo tempo per essere aperto.',
  noThesaurusEntries: 'Nel file {name} non ho trovato sinonimi né contrari.',
  noWords: 'Nel file {name} non ho trovato parole.',
  missingPair: 'Per un dizionario Hunspell servono entrambi i file, .dic e .aff, con lo stesso nome.',
  badAddress: 'Inserisci un indirizzo che inizia con https://',
  notFound: '«{word}» non è nei dizionari: {names}.',
  notFoundShort: 'Parola non trovata',
} as const;

/** Fills `{name}` placeholders. */
export function format(text: string, values: Readonly<Record<string, string | number>>): string {
  return text.replace(/\{(\w+)\}/g, (whole, key: string) => (key in values ? String(values[key]) : whole));
}

/** `message` is the Italian text with placeholders; it is shown translated with `textValues`. */
export class DictionaryError extends Error {
  readonly textKey: string;
  constructor(
    readonly code: DictionaryErrorCode,
    message: string,
    readonly textValues: Readonly<Record<string, string | number>> = {},
  ) {
    super(format(message, textValues));
    this.name = 'DictionaryError';
    this.textKey = message;
  }
}
