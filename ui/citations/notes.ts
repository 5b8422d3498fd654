// The text of one citation: a note (full, short, ivi, ibidem) in the note styles, a
// bracketed reference in the author-date styles.

import type { Source } from '../model/types';
import { citeLabel, labelLanguage, type LabelLanguage } from './labels';
import {
  accessDate,
  formatLocator,
  joinList,
  LocatorForm,
  nameFull,
  nameInitialsFirst,
  pageRange,
  quoted,
  shortAuthors,
  shortTitle,
  yearText,
} from './rules';
import { RunList } from './runs';
import { readSource, styleOf, type BibSource, type NoteMode, type Runs } from './types';

const quotedTypes = new Set(['article', 'chapter']);

/**
 * The runs of a note citing `source` at `locator` in a note style, in the label language of
 * `lang` (a document language tag; Italian when absent). An author-date style gives its
 * bracketed reference instead.
 */
export function citationNote(
  raw: Partial<Source> | BibSource,
  locator: string,
  styleId: string,
  mode: NoteMode,
  lang?: string | null,
): Runs {
  const style = styleOf(styleId);
  const labels = labelLanguage(lang);
  if (style.kind !== 'note') return citationInline(raw, locator, style.id, lang);
  const source = readSource(raw);
  const chicago = style.id === 'chicago';
  const out = new RunList();
  switch (mode) {
    case 'ibidem':
      if (chicago) return out.add('Ibid.').runs;
      return out.italic(withStop(citeLabel('ibidem', labels))).runs;
    case 'ivi': {
      const where = formatLocator(locator, labels, chicago ? LocatorForm.Bare : LocatorForm.Labelled);
      if (chicago) out.add('Ibid.');
      else out.italic(citeLabel('ivi', labels));
      if (where) out.add(`, ${where}`);
      return out.endSentence().runs;
    }
    case 'short':
      return shortNote(out, source, locator, chicago, labels).runs;
    case 'full':
      return (chicago ? chicagoFull(out, source, locator, labels) : umanisticoFull(out, source, locator, labels)).runs;
  }
}

function withStop(label: string): string {
  return label.endsWith('.') ? label : `${label}.`;
}

function shortNote(out: RunList, source: BibSource, locator: string, chicago: boolean, labels: LabelLanguage): RunList {
  const authors = shortAuthors(source.authors, citeLabel('and', labels), 4);
  if (authors) out.add(`${authors}, `);
  const title = shortTitle(source.title);
  if (quotedTypes.has(source.type)) out.add(quoted(title, labels));
  else out.italic(title);
  const where = formatLocator(locator, labels, chicago ? LocatorForm.Bare : LocatorForm.Labelled);
  if (where) out.add(`, ${where}`);
  return out.endSentence();
}

function chicagoFull(out: RunList, source: BibSource, locator: string, labels: LabelLanguage): RunList {
  const and = citeLabel('and', labels);
  if (source.authors.length) out.add(`${joinList(source.authors.map(nameFull), ` ${and} `)}, `);
  const bare = formatLocator(locator, labels, LocatorForm.Bare);
  const title = source.title;
  switch (source.type) {
    case 'article':
      if (title) out.add(quoted(title, labels));
      if (source.container) out.add(', ').italic(source.container);
      if (source.volume) out.add(` ${source.volume}`);
      if (source.issue) out.add(`, n. ${source.issue}`);
      if (source.year) out.add(` (${source.year})`);
      if (bare) out.add(`: ${bare}`);
      else if (source.pages) out.add(`: ${pageRange(source.pages)}`);
      return out.endSentence();
    case 'web':
      if (title) out.add(quoted(title, labels));
      if (source.container) out.add(`, ${source.container}`);
      if (source.url) out.add(`, ${source.url}`);
      return out.endSentence();
    case 'chapter':
      if (title) out.add(quoted(title, labels));
      if (source.container) out.add(`, ${citeLabel('in', labels)} `).italic(source.container);
      break;
    default:
      out.italic(title);
  }
  const imprint = [source.place, source.publisher].filter(Boolean).join(': ');
  const facts = [imprint, source.year].filter(Boolean).join(', ');
  if (facts) out.add(` (${facts})`);
  if (bare) out.add(`, ${bare}`);
  return out.endSentence();
}

/** Publisher and "place year", joined by ", ". */
export function italianImprint(source: BibSource): string {
  const placeYear = [source.place, source.year].filter(Boolean).join(' ');
  return [source.publisher, placeYear].filter(Boolean).join(', ');
}

function umanisticoFull(out: RunList, source: BibSource, locator: string, labels: LabelLanguage): RunList {
  if (source.authors.length) out.add(`${source.authors.map(nameInitialsFirst).join(', ')}, `);
  const where = formatLocator(locator, labels);
  const imprint = italianImprint(source);
  const title = source.title;
  switch (source.type) {
    case 'article':
      if (title) out.add(quoted(title, labels));
      if (source.container) out.add(`, ${citeLabel('in', labels)} `).italic(source.container);
      if (source.volume) out.add(`, ${source.volume}`);
      if (source.issue) out.add(`, ${source.issue}`);
      if (source.year) out.add(` (${source.year})`);
      if (source.pages) out.add(`, ${citeLabel('pages', labels)} ${pageRange(source.pages)}`);
      if (where) out.add(`: ${where}`);
      break;
    case 'chapter':
      if (title) out.add(quoted(title, labels));
      if (source.container || source.editors.length) {
        out.add(`, ${citeLabel('in', labels)} `);
        if (source.editors.length) out.add(`${source.editors.map(nameInitialsFirst).join(', ')} (${citeLabel('editedBy', labels)}), `);
        out.italic(source.container);
      }
      if (imprint) out.add(`, ${imprint}`);
      if (where) out.add(`, ${where}`);
      break;
    case 'web':
      out.italic(title);
      if (source.container) out.add(`, ${source.container}`);
      if (source.url) out.add(`, ${source.url}`);
      if (source.accessed) out.add(` (${citeLabel('accessed', labels)} ${accessDate(source.accessed, labels)})`);
      break;
    default:
      out.italic(title);
      if (imprint) out.add(`, ${imprint}`);
      if (where) out.add(`, ${where}`);
  }
  return out.endSentence();
}

/**
 * The bracketed reference of an author-date style. A note style gives its short note, the
 * form a note style uses once a source is known.
 */
export function citationInline(raw: Partial<Source> | BibSource, locator: string, styleId: string, lang?: string | null): Runs {
  const style = styleOf(styleId);
  const labels = labelLanguage(lang);
  const source = readSource(raw);
  const out = new RunList();
  if (style.kind === 'note') return shortNote(out, source, locator, style.id === 'chicago', labels).runs;
  const and = citeLabel('and', labels);
  if (style.id === 'mla') {
    const who = shortAuthors(source.authors, and) || quoted(shortTitle(source.title), labels);
    const bare = formatLocator(locator, labels, LocatorForm.Bare);
    return out.add(`(${who}${bare ? ` ${bare}` : ''})`).runs;
  }
  const who = shortAuthors(source.authors, style.id === 'apa' ? '&' : and) || shortTitle(source.title);
  const where = formatLocator(locator, labels);
  return out.add(`(${who}, ${yearText(source.year, labels)}${where ? `, ${where}` : ''})`).runs;
}
