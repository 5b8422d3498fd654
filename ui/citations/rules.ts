// The small rules every style shares: sentence ends, page ranges, locators, short titles,
// quotation marks, editions, dates, DOI links and the forms of names.

import { citeLabel, type LabelLanguage } from './labels';
import type { PersonName } from './types';

/** Adds a final "." unless the trimmed text ends with ".", "!" or "?". */
export function sentenceEnd(text: string): string {
  const trimmed = text.trim();
  if (!trimmed) return '';
  return /[.!?]$/u.test(trimmed) ? trimmed : `${trimmed}.`;
}

/** Hyphens and en dashes, with any spaces around them, become one en dash. */
export function pageRange(text: string): string {
  return text.trim().replace(/\s*[-\u2013]+\s*/gu, '\u2013');
}

const numericLocator = /^[\d\s,\-\u2013]+$/u;

export enum LocatorForm {
  Labelled,
  Bare,
}

/**
 * A locator as printed: numeric ones in range form, with the page or pages label unless
 * the bare form is asked for; any other locator as typed.
 */
export function formatLocator(locator: string, lang: LabelLanguage, form = LocatorForm.Labelled): string {
  const typed = locator.trim();
  if (!typed) return '';
  if (!numericLocator.test(typed) || !/\d/u.test(typed)) return typed;
  const range = pageRange(typed);
  if (form === LocatorForm.Bare) return range;
  const label = /[,\-\u2013]/u.test(typed) ? citeLabel('pages', lang) : citeLabel('page', lang);
  return `${label} ${range}`;
}

/** The title up to the first ":", ".", "?" or "!"; its first 4 words when that has more than 5. */
export function shortTitle(title: string): string {
  const head = title.split(/[:.?!]/u)[0].trim();
  const words = head.split(/\s+/u).filter(Boolean);
  return words.length > 5 ? words.slice(0, 4).join(' ') : head;
}

/** A text between the quotation marks of the label language. */
export function quoted(text: string, lang: LabelLanguage): string {
  if (lang === 'en' || lang === 'zh' || lang === 'ja' || lang === 'pt') return `\u201c${text}\u201d`;
  if (lang === 'de') return `\u201e${text}\u201c`;
  return `\u00ab${text}\u00bb`;
}

/** "2ª ed." in Italian, "2 ed." in English: the number, then the edition label. */
export function editionText(edition: string, lang: LabelLanguage): string {
  if (!edition) return '';
  return `${edition}${lang === 'it' ? '\u00aa' : ''} ${citeLabel('edition', lang)}`;
}

/** The year, or the no-date label. */
export function yearText(year: string, lang: LabelLanguage): string {
  return year || citeLabel('noDate', lang);
}

const isoDate = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:$|T)/u;
const dateFormats = new Map<LabelLanguage, Intl.DateTimeFormat>();

/** An ISO date written with the day as a number, the month in full and the year; other text as typed. */
export function accessDate(text: string, lang: LabelLanguage): string {
  const match = isoDate.exec(text.trim());
  if (!match) return text.trim();
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return text.trim();
  let format = dateFormats.get(lang);
  if (!format) {
    format = new Intl.DateTimeFormat(lang, { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
    dateFormats.set(lang, format);
  }
  return format.format(date);
}

export const doiResolver = 'https://doi.org/';

/** The DOI without any leading resolver address, appended to the public resolver's. */
export function doiLink(doi: string): string {
  return doiResolver + bareDoi(doi);
}

/** A DOI without a leading "doi:" or resolver address. */
export function bareDoi(doi: string): string {
  return doi
    .trim()
    .replace(/^doi:\s*/iu, '')
    .replace(/^https?:\/\/(?:dx\.)?doi\.org\//iu, '');
}

/** The first letters of the given names (split at spaces and hyphens), "M. A." */
export function initials(given: string): string {
  return given
    .split(/[\s-]+/u)
    .filter(Boolean)
    .map((part) => `${Array.from(part)[0].toLocaleUpperCase()}.`)
    .join(' ');
}

/** Primo Rode */
export function nameFull(name: PersonName): string {
  return name.given ? `${name.given} ${name.family}` : name.family;
}

/** Rode, Primo */
export function nameInverted(name: PersonName): string {
  return name.given ? `${name.family}, ${name.given}` : name.family;
}

/** P. Rode */
export function nameInitialsFirst(name: PersonName): string {
  return name.given ? `${initials(name.given)} ${name.family}` : name.family;
}

/** Rode, P. */
export function nameInvertedInitials(name: PersonName): string {
  return name.given ? `${name.family}, ${initials(name.given)}` : name.family;
}

/** Items joined by ", " with `last` before the last item. */
export function joinList(items: readonly string[], last: string): string {
  if (items.length <= 1) return items[0] ?? '';
  return `${items.slice(0, -1).join(', ')}${last}${items[items.length - 1]}`;
}

/**
 * The short author form: nothing without authors; the first family name and " et al." with
 * `threshold` or more; otherwise the family names joined by " <and> ".
 */
export function shortAuthors(authors: readonly PersonName[], and: string, threshold = 3): string {
  if (authors.length === 0) return '';
  if (authors.length >= threshold) return `${authors[0].family} et al.`;
  return authors.map((name) => name.family).join(` ${and} `);
}
