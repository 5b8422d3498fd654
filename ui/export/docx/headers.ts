// Running headers and footers: the three templates of a line with their `{name}` tokens
// turned into page fields and metadata text.

import { Footer, Header, PageNumber, Paragraph, Tab, TabStopType, TextRun, type ParagraphChild } from 'docx';
import type { Layout, Meta } from '../../model/types';
import { xmlSafe } from './xmltext';

export interface LineTemplates {
  left: string;
  center: string;
  right: string;
}

const tokenPattern = /\{([^{}]+)\}/g;

/** The runs of one template: tokens become fields or metadata, unknown tokens stay as written. */
export function templateRuns(template: string, meta: Meta, chapterText: string): ParagraphChild[] {
  const values: Record<string, string> = {
    titolo: meta.title ?? '',
    sottotitolo: meta.subtitle ?? '',
    autore: meta.author ?? '',
    università: meta.university ?? '',
    universita: meta.university ?? '',
    anno: meta.academicYear ?? '',
    relatore: meta.supervisor ?? '',
    capitolo: chapterText,
  };
  const runs: ParagraphChild[] = [];
  let last = 0;
  for (const match of template.matchAll(tokenPattern)) {
    if (match.index > last) runs.push(new TextRun(xmlSafe(template.slice(last, match.index))));
    const name = match[1].toLowerCase();
    if (name === 'pagina') runs.push(new TextRun({ children: [PageNumber.CURRENT] }));
    else if (name === 'pagine') runs.push(new TextRun({ children: [PageNumber.TOTAL_PAGES] }));
    else if (name in values) runs.push(new TextRun(xmlSafe(String(values[name]))));
    else runs.push(new TextRun(xmlSafe(match[0])));
    last = match.index + match[0].length;
  }
  if (last < template.length) runs.push(new TextRun(xmlSafe(template.slice(last))));
  return runs;
}

/** Left, centre and right on one line; null when all three templates are empty. */
export function templateLine(templates: LineTemplates, meta: Meta, chapterText: string, textWidth: number): Paragraph | null {
  if (!templates.left && !templates.center && !templates.right) return null;
  return new Paragraph({
    style: 'HeaderFooter',
    tabStops: [
      { type: TabStopType.CENTER, position: Math.round(textWidth / 2) },
      { type: TabStopType.RIGHT, position: textWidth },
    ],
    children: [
      ...templateRuns(templates.left, meta, chapterText),
      new TextRun({ children: [new Tab()] }),
      ...templateRuns(templates.center, meta, chapterText),
      new TextRun({ children: [new Tab()] }),
      ...templateRuns(templates.right, meta, chapterText),
    ],
  });
}

const swapped = (t: LineTemplates): LineTemplates => ({ left: t.right, center: t.center, right: t.left });

const str = (value: unknown) => (typeof value === 'string' ? value : '');

export interface SectionHeaders {
  headers: { default: Header; first?: Header; even?: Header };
  footers: { default: Footer; first?: Footer; even?: Footer };
}

/**
 * The headers and footers of a section after the first: the first page has no header
 * (when chapters hide it) but keeps its footer; even pages exchange left and right when mirrored.
 */
export function sectionHeaders(layout: Partial<Layout>, meta: Meta, chapterText: string, textWidth: number): SectionHeaders {
  const header: LineTemplates = { left: str(layout.headerLeft), center: str(layout.headerCenter), right: str(layout.headerRight) };
  const footer: LineTemplates = { left: str(layout.footerLeft), center: str(layout.footerCenter), right: str(layout.footerRight) };
  const line = (t: LineTemplates) => {
    // A header part holds at least one paragraph, even when it shows nothing.
    return [templateLine(t, meta, chapterText, textWidth) ?? new Paragraph({ style: 'HeaderFooter', children: [] })];
  };
  const result: SectionHeaders = {
    headers: { default: new Header({ children: line(header) }) },
    footers: { default: new Footer({ children: line(footer) }) },
  };
  if (layout.hideOnChapterStart !== false) {
    result.headers.first = new Header({ children: [new Paragraph({ style: 'HeaderFooter', children: [] })] });
    result.footers.first = new Footer({ children: line(footer) });
  }
  if (layout.mirrored) {
    result.headers.even = new Header({ children: line(swapped(header)) });
    result.footers.even = new Footer({ children: line(swapped(footer)) });
  }
  return result;
}
