// Bibliography entries in the five styles, and the sorted list of entries to print.

import type { NotesIndex, Source, Thesis } from '../model/types';
import { capitalised, citeLabel, labelLanguage, type LabelLanguage } from './labels';
import { italianImprint } from './notes';
import {
  accessDate,
  bareDoi,
  doiLink,
  editionText,
  joinList,
  nameFull,
  nameInitialsFirst,
  nameInverted,
  nameInvertedInitials,
  pageRange,
  quoted,
  sentenceEnd,
  yearText,
} from './rules';
import { RunList } from './runs';
import { readSource, styleOf, type BibSource, type PersonName, type Runs, type StyleId } from './types';

/** The runs of one bibliography entry of `source` in a style, in the label language of `lang`. */
export function bibliographyEntry(raw: Partial<Source> | BibSource, styleId: string, lang?: string | null): Runs {
  const source = readSource(raw);
  const labels = labelLanguage(lang);
  const out = new RunList();
  builders[styleOf(styleId).id](out, source, labels);
  return out.runs;
}

type Builder = (out: RunList, source: BibSource, labels: LabelLanguage) => void;

const builders: Record<StyleId, Builder> = { apa, mla, iso690, chicago, umanistico };

function apa(out: RunList, s: BibSource, labels: LabelLanguage): void {
  if (s.authors.length) out.add(`${sentenceEnd(joinList(s.authors.map(nameInvertedInitials), ', & '))} `);
  out.add(`(${yearText(s.year, labels)}). `);
  const range = pageRange(s.pages);
  switch (s.type) {
    case 'article':
      if (s.title) out.add(`${sentenceEnd(s.title)} `);
      out.italic(s.container);
      if (s.volume) out.add(', ').italic(s.volume);
      if (s.issue) out.add(`(${s.issue})`);
      if (range) out.add(`, ${range}`);
      out.endSentence();
      break;
    case 'chapter':
      if (s.title) out.add(`${sentenceEnd(s.title)} ${capitalised('in', labels)} `);
      if (s.editors.length) out.add(`${s.editors.map(nameInitialsFirst).join(' & ')} (${capitalised('editedBy', labels)}), `);
      out.italic(s.container);
      if (range) out.add(` (${citeLabel('pages', labels)} ${range})`);
      out.endSentence().add(' ');
      out.add(sentenceEnd(s.publisher));
      break;
    case 'thesis':
      out.italic(s.title);
      out.add(` [${[capitalised('thesis', labels), s.institution].filter(Boolean).join(', ')}].`);
      break;
    case 'web':
      out.italic(sentenceEnd(s.title));
      if (s.container) out.add(` ${sentenceEnd(s.container)}`);
      break;
    default:
      out.italic(s.title);
      if (s.edition) out.add(` (${editionText(s.edition, labels)})`);
      out.endSentence().add(' ');
      out.add(sentenceEnd(s.publisher));
  }
  out.endSentence();
  if (s.doi) out.add(` ${doiLink(s.doi)}`);
  else if (s.url) out.add(` ${s.url}`);
}

function mlaAuthors(names: readonly PersonName[], and: string): string {
  if (names.length === 0) return '';
  if (names.length === 1) return nameInverted(names[0]);
  if (names.length === 2) return `${nameInverted(names[0])} ${and} ${nameFull(names[1])}`;
  return `${nameInverted(names[0])} et al.`;
}

function mla(out: RunList, s: BibSource, labels: LabelLanguage): void {
  const and = citeLabel('and', labels);
  if (s.authors.length) out.add(`${sentenceEnd(mlaAuthors(s.authors, and))} `);
  const range = pageRange(s.pages);
  switch (s.type) {
    case 'article':
      if (s.title) out.add(`${quoted(sentenceEnd(s.title), labels)} `);
      out.italic(s.container);
      if (s.volume) out.add(`, vol. ${s.volume}`);
      if (s.issue) out.add(`, n. ${s.issue}`);
      if (s.year) out.add(`, ${s.year}`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'chapter':
      if (s.title) out.add(`${quoted(sentenceEnd(s.title), labels)} `);
      out.italic(s.container);
      if (s.editors.length) out.add(`, ${citeLabel('editedBy', labels)} ${s.editors.map(nameFull).join(` ${and} `)}`);
      if (s.publisher) out.add(`, ${s.publisher}`);
      if (s.year) out.add(`, ${s.year}`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'web':
      out.italic(sentenceEnd(s.title));
      if (s.container) out.add(` ${s.container},`);
      if (s.year) out.add(` ${s.year},`);
      if (s.url) out.add(` ${s.url.replace(/^[a-z][a-z0-9+.-]*:\/\//iu, '')}.`);
      out.endSentence();
      if (s.accessed) out.add(` ${capitalised('accessed', labels)} ${accessDate(s.accessed, labels)}.`);
      return;
    default:
      out.italic(sentenceEnd(s.title));
      if (s.edition) out.add(` ${editionText(s.edition, labels)},`);
      if (s.publisher) out.add(` ${s.publisher},`);
      if (s.year) out.add(` ${s.year}.`);
  }
  out.endSentence();
  if (s.doi) out.add(` ${doiLink(s.doi)}.`);
}

function isoName(name: PersonName): string {
  const family = name.family.toLocaleUpperCase();
  return name.given ? `${family}, ${name.given}` : family;
}

function isoNames(names: readonly PersonName[]): string {
  if (names.length > 3) return `${isoName(names[0])} et al.`;
  return names.map(isoName).join('; ');
}

function iso690(out: RunList, s: BibSource, labels: LabelLanguage): void {
  if (s.authors.length) out.add(`${sentenceEnd(isoNames(s.authors))} `);
  const imprint = [s.place, s.publisher].filter(Boolean).join(': ');
  const range = pageRange(s.pages);
  switch (s.type) {
    case 'article':
      if (s.title) out.add(`${sentenceEnd(s.title)} `);
      out.italic(sentenceEnd(s.container));
      if (s.year) out.add(` ${s.year}`);
      if (s.volume) out.add(`, vol. ${s.volume}`);
      if (s.issue) out.add(`, n. ${s.issue}`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'chapter':
      if (s.title) out.add(`${sentenceEnd(s.title)} `);
      out.add(`${capitalised('in', labels)}: `);
      if (s.editors.length) out.add(`${isoNames(s.editors)} (${citeLabel('editedBy', labels)}). `);
      out.italic(sentenceEnd(s.container));
      if (imprint) out.add(` ${imprint},`);
      if (s.year) out.add(` ${s.year}`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'web':
      out.italic(s.title);
      out.add(` [${citeLabel('online', labels)}].`);
      if (s.container) out.add(` ${sentenceEnd(s.container)}`);
      if (s.year) out.add(` ${s.year}.`);
      if (s.accessed) out.add(` [${citeLabel('accessed', labels)} ${accessDate(s.accessed, labels)}].`);
      if (s.url) out.add(` URL: ${s.url}`);
      return;
    case 'thesis':
      out.italic(sentenceEnd(s.title));
      out.add(` ${[capitalised('thesis', labels), s.institution, s.year].filter(Boolean).join(', ')}.`);
      break;
    default:
      out.italic(sentenceEnd(s.title));
      if (s.edition) out.add(` ${editionText(s.edition, labels)}`);
      if (imprint) out.add(` ${imprint},`);
      if (s.year) out.add(` ${s.year}.`);
      out.endSentence();
      if (s.isbn) out.add(` ISBN ${s.isbn}.`);
  }
  out.endSentence();
  if (s.doi) out.add(` DOI: ${bareDoi(s.doi)}.`);
}

function chicagoAuthors(names: readonly PersonName[], and: string): string {
  if (names.length === 0) return '';
  if (names.length === 1) return nameInverted(names[0]);
  if (names.length === 2) return `${nameInverted(names[0])} ${and} ${nameFull(names[1])}`;
  return joinList([nameInverted(names[0]), ...names.slice(1).map(nameFull)], `, ${and} `);
}

function chicago(out: RunList, s: BibSource, labels: LabelLanguage): void {
  const and = citeLabel('and', labels);
  if (s.authors.length) out.add(`${sentenceEnd(chicagoAuthors(s.authors, and))} `);
  const imprint = [s.place, s.publisher].filter(Boolean).join(': ');
  const range = pageRange(s.pages);
  switch (s.type) {
    case 'article':
      if (s.title) out.add(`${quoted(sentenceEnd(s.title), labels)} `);
      out.italic(s.container);
      if (s.volume) out.add(` ${s.volume}`);
      if (s.issue) out.add(`, n. ${s.issue}`);
      if (s.year) out.add(` (${s.year})`);
      if (range) out.add(`: ${range}`);
      break;
    case 'chapter':
      if (s.title) out.add(`${quoted(sentenceEnd(s.title), labels)} `);
      out.add(`${capitalised('in', labels)} `).italic(s.container);
      if (s.editors.length) out.add(`, ${citeLabel('editedBy', labels)} ${s.editors.map(nameFull).join(` ${and} `)}`);
      if (range) out.add(`, ${range}`);
      out.endSentence();
      if (imprint) out.add(` ${imprint},`);
      if (s.year) out.add(` ${s.year}.`);
      break;
    case 'web':
      if (s.title) out.add(`${quoted(sentenceEnd(s.title), labels)} `);
      if (s.container) out.add(`${sentenceEnd(s.container)} `);
      if (s.accessed) out.add(`${capitalised('accessed', labels)} ${accessDate(s.accessed, labels)}. `);
      if (s.url) out.add(`${s.url}.`);
      out.endSentence();
      return;
    default:
      out.italic(sentenceEnd(s.title));
      if (imprint) out.add(` ${imprint},`);
      if (s.year) out.add(` ${s.year}.`);
  }
  out.endSentence();
  if (s.doi) out.add(` ${doiLink(s.doi)}.`);
}

function umanistico(out: RunList, s: BibSource, labels: LabelLanguage): void {
  if (s.authors.length) out.add(`${s.authors.map(nameInverted).join(', ')}, `);
  const imprint = italianImprint(s);
  const range = pageRange(s.pages);
  const inLabel = citeLabel('in', labels);
  switch (s.type) {
    case 'article':
      if (s.title) out.add(quoted(s.title, labels));
      if (s.container) out.add(`, ${inLabel} `).italic(s.container);
      if (s.volume) out.add(`, ${s.volume}`);
      if (s.issue) out.add(`, ${s.issue}`);
      if (s.year) out.add(` (${s.year})`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'chapter':
      if (s.title) out.add(quoted(s.title, labels));
      if (s.container || s.editors.length) {
        out.add(`, ${inLabel} `);
        if (s.editors.length) out.add(`${s.editors.map(nameInitialsFirst).join(', ')} (${citeLabel('editedBy', labels)}), `);
        out.italic(s.container);
      }
      if (imprint) out.add(`, ${imprint}`);
      if (range) out.add(`, ${citeLabel('pages', labels)} ${range}`);
      break;
    case 'web':
      out.italic(s.title);
      if (s.container) out.add(`, ${s.container}`);
      if (s.year) out.add(`, ${s.year}`);
      if (s.url) out.add(`, ${s.url}`);
      if (s.accessed) out.add(` (${citeLabel('accessed', labels)} ${accessDate(s.accessed, labels)})`);
      break;
    case 'thesis':
      out.italic(s.title);
      for (const part of [citeLabel('thesis', labels), s.institution, s.year]) if (part) out.add(`, ${part}`);
      break;
    default:
      out.italic(s.title);
      if (s.edition) out.add(`, ${editionText(s.edition, labels)}`);
      if (imprint) out.add(`, ${imprint}`);
      else if (s.year) out.add(`, ${s.year}`);
  }
  out.endSentence();
}

export interface BibliographyItem {
  source: BibSource;
  runs: Runs;
}

const collator = new Intl.Collator('it');

/** The sort key of a source: first author's family name (or title), year and title, lower-cased. */
export function sortKey(raw: Partial<Source> | BibSource): string {
  const source = readSource(raw);
  const first = source.authors[0]?.family || source.title;
  return [first, source.year, source.title].join('|').toLocaleLowerCase('it');
}

/** Sources in bibliography order. */
export function sortSources<T extends Partial<Source> | BibSource>(sources: readonly T[]): T[] {
  const keyed = sources.map((source) => ({ source, key: sortKey(source) }));
  keyed.sort((a, b) => collator.compare(a.key, b.key));
  return keyed.map((entry) => entry.source);
}

/**
 * The entries to print, sorted: every source when `bibliographyMode` is `all`, otherwise the
 * cited ones. The label language is `lang`, else the document language, else the primary.
 */
export function bibliographyList(thesis: Thesis, notesIndex: Pick<NotesIndex, 'cited'>, lang?: string | null): BibliographyItem[] {
  const language = lang ?? thesis.meta.docLang ?? thesis.meta.languages?.primary;
  const all = thesis.meta.bibliographyMode === 'all';
  const chosen = (thesis.sources ?? []).filter((source) => all || notesIndex.cited.has(source.id));
  return sortSources(chosen.map((source) => readSource(source))).map((source) => ({
    source,
    runs: bibliographyEntry(source, thesis.meta.citationStyle, language),
  }));
}
