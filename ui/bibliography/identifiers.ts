// Recognising what the user pasted into the look-up box: a DOI, an ISBN or a web address.

export type IdentifierKind = 'doi' | 'isbn' | 'url' | 'none';

export interface Identifier {
  kind: IdentifierKind;
  value: string;
}

const doiPattern = /10\.\d{4,9}\/[^\s"<>]+/;

/** The DOI in a text, without a final ".", "," or ";", or "" when there is none. */
export function findDoi(text: string): string {
  const match = doiPattern.exec(text);
  return match ? match[0].replace(/[.,;]$/, '') : '';
}

/** The kind and normalised value of a pasted identifier. */
export function recogniseIdentifier(text: string): Identifier {
  const trimmed = text.trim();
  const doi = findDoi(trimmed);
  if (doi) return { kind: 'doi', value: doi };
  const compact = trimmed.replace(/[\s-]+/g, '').replace(/^isbn:?/i, '');
  if (/^(\d{9}[\dXx]|97[89]\d{10})$/.test(compact)) return { kind: 'isbn', value: compact.toUpperCase() };
  if (/^https?:\/\//i.test(trimmed)) return { kind: 'url', value: trimmed };
  if (/^www\./i.test(trimmed)) return { kind: 'url', value: `https://${trimmed}` };
  return { kind: 'none', value: '' };
}

export const unrecognisedIdentifier = 'Inserisci un DOI (10.xxxx/…), un ISBN o un indirizzo web';
