// Name lists as text in forms: "Rode, Primo; Duvoziz, Rovoz".

import { t } from '../text/i18n';
import { readSource, type BibSource, type PersonName } from './types';
import { shortAuthors } from './rules';
import type { Source } from '../model/types';

/**
 * Names from text: parts split at line breaks and ";"; a part with a comma is family name,
 * comma, given name; otherwise its last word is the family name and the rest the given name.
 */
export function parseNames(text: string): PersonName[] {
  const names: PersonName[] = [];
  for (const piece of text.split(/[\r\n;]+/u)) {
    const part = piece.trim().replace(/\s+/gu, ' ');
    if (!part) continue;
    const comma = part.indexOf(',');
    if (comma >= 0) {
      const family = part.slice(0, comma).trim();
      const given = part.slice(comma + 1).trim();
      if (family) names.push({ family, given });
      else if (given) names.push({ family: given, given: '' });
      continue;
    }
    const words = part.split(' ');
    names.push({ family: words[words.length - 1], given: words.slice(0, -1).join(' ') });
  }
  return names;
}

/** Each name as "family, given" (or the family name alone), joined by "; ". */
export function formatNames(list: readonly PersonName[]): string {
  return list.map((name) => (name.given ? `${name.family}, ${name.given}` : name.family)).join('; ');
}

/**
 * One line for lists: the short author form with "e" (else the container, else "Senza
 * autore"), the year when present, " – " and the title (else "Senza titolo").
 */
export function sourceLabel(raw: Partial<Source> | BibSource): string {
  const source = readSource(raw);
  const who = shortAuthors(source.authors, 'e') || source.container || t('Senza autore');
  const head = source.year ? `${who} ${source.year}` : who;
  return `${head} \u2013 ${source.title || t('Senza titolo')}`;
}
