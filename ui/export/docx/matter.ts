// The front and back matter of the Word file: title page, dedication, acknowledgements,
// contents field, bibliography and the links appendix with its QR codes.

import {
  AlignmentType,
  Bookmark,
  HeadingLevel,
  ImageRun,
  Paragraph,
  Table,
  TableCell,
  TableRow,
  TableOfContents,
  Tab,
  TabStopType,
  TextRun,
  VerticalAlignTable,
  WidthType,
  type FileChild,
  type ParagraphChild,
} from 'docx';
import type { ExportContext } from '../context';
import { shortUrl } from '../qr';
import { noteRuns } from './content';
import { bookmarkName } from './units';
import { oneLine, xmlSafe } from './xmltext';

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** Paragraph texts of a free text: split at blank lines, each a list of lines. */
export function freeTextParagraphs(text: string): string[][] {
  return xmlSafe(text)
    .split(/\r?\n\s*\r?\n/)
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .map((part) => part.split(/\r?\n/));
}

function linesRuns(lines: string[], options: { italics?: boolean } = {}): TextRun[] {
  return lines.map((line, i) => new TextRun({ text: line, ...options, ...(i > 0 ? { break: 1 } : {}) }));
}

export function titlePage(ctx: ExportContext, textWidth: number): Paragraph[] {
  const { meta } = ctx.view;
  const l = ctx.labels;
  const centred = (children: ParagraphChild[], before = 0, after?: number) =>
    new Paragraph({ alignment: AlignmentType.CENTER, spacing: { before, ...(after !== undefined ? { after } : {}) }, children });
  const out: Paragraph[] = [];
  const university = trimmed(meta.university);
  const department = trimmed(meta.department);
  const degree = trimmed(meta.degree);
  const type = trimmed(meta.thesisType);
  const subtitle = trimmed(meta.subtitle);
  if (university) out.push(centred([new TextRun({ text: oneLine(university), size: 32, allCaps: true, bold: true })]));
  if (department) out.push(centred([new TextRun({ text: oneLine(department), size: 26 })], 120));
  if (degree) out.push(centred([new TextRun({ text: oneLine(`${l.degreeIn} ${degree}`), italics: true })], 120));
  if (type) out.push(centred([new TextRun({ text: oneLine(type.toLocaleUpperCase(ctx.lang)), size: 20 })], 2600, 360));
  out.push(centred([new TextRun({ text: oneLine(trimmed(meta.title) || l.untitledThesis), size: 48, bold: true })], type ? 0 : 2600));
  if (subtitle) out.push(centred([new TextRun({ text: oneLine(subtitle), size: 30, italics: true })], 200));
  const row = (before: number, left: TextRun[], right: TextRun[]) =>
    new Paragraph({
      tabStops: [{ type: TabStopType.RIGHT, position: textWidth }],
      spacing: { before },
      alignment: AlignmentType.LEFT,
      children: [...left, new TextRun({ children: [new Tab()] }), ...right],
    });
  const supervisor = trimmed(meta.supervisor);
  const author = trimmed(meta.author);
  const coSupervisor = trimmed(meta.coSupervisor);
  const studentId = trimmed(meta.studentId);
  out.push(
    row(
      3000,
      supervisor ? [new TextRun({ text: oneLine(l.supervisor), italics: true })] : [],
      author ? [new TextRun({ text: oneLine(l.candidate), italics: true })] : [],
    ),
    row(0, [new TextRun(oneLine(supervisor))], [new TextRun(oneLine(author))]),
  );
  if (coSupervisor || studentId)
    out.push(
      row(
        200,
        coSupervisor ? [new TextRun({ text: oneLine(`${l.coSupervisor}: ${coSupervisor}`), italics: true })] : [],
        studentId ? [new TextRun({ text: oneLine(`${l.studentId} ${studentId}`), size: 20 })] : [],
      ),
    );
  const year = trimmed(meta.academicYear);
  if (year) out.push(centred([new TextRun(oneLine(`${l.academicYear} ${year}`))], 1400));
  return out;
}

export function dedication(text: string): Paragraph[] {
  return [
    new Paragraph({ pageBreakBefore: true, spacing: { before: 4000 }, children: [] }),
    ...freeTextParagraphs(text).map(
      (lines) => new Paragraph({ alignment: AlignmentType.RIGHT, children: linesRuns(lines, { italics: true }) }),
    ),
  ];
}

/** A Heading 1 holding a bookmark around its text. */
export function bookmarkedTitle(bookmark: string, text: string, pageBreakBefore = false): Paragraph {
  return new Paragraph({
    heading: HeadingLevel.HEADING_1,
    ...(pageBreakBefore ? { pageBreakBefore: true } : {}),
    children: [new Bookmark({ id: bookmark, children: [new TextRun(oneLine(text))] })],
  });
}

export function acknowledgements(ctx: ExportContext, pageBreakBefore: boolean): Paragraph[] {
  return [
    bookmarkedTitle('g_ringraziamenti', ctx.labels.acknowledgements, pageBreakBefore),
    ...freeTextParagraphs(ctx.view.meta.acknowledgements ?? '').map(
      (lines) => new Paragraph({ alignment: AlignmentType.JUSTIFIED, children: linesRuns(lines) }),
    ),
  ];
}

/** The contents heading and field; the field is filled from the headings when the file is written. */
export function contents(ctx: ExportContext): FileChild[] {
  const label = oneLine(ctx.labels.contents);
  return [
    new Paragraph({ style: 'TocHeading', pageBreakBefore: true, children: [new TextRun(label)] }),
    new TableOfContents(label, { hyperlink: true, headingStyleRange: '1-3' }),
  ];
}

export function bibliography(ctx: ExportContext): Paragraph[] {
  const title = trimmed(ctx.view.meta.bibliographyTitle) || ctx.labels.bibliography;
  return [
    bookmarkedTitle('g_bibliografia', title),
    ...ctx.bibliography.map(
      (entry) =>
        new Paragraph({
          alignment: AlignmentType.LEFT,
          indent: { left: 454, hanging: 454 },
          spacing: { after: 100, line: 276 },
          children: [new Bookmark({ id: bookmarkName(`bib_${entry.sourceId}`), children: noteRuns(entry.runs) })],
        }),
    ),
  ];
}

const noBorders = {
  top: { style: 'none', size: 0, color: 'FFFFFF' },
  bottom: { style: 'none', size: 0, color: 'FFFFFF' },
  left: { style: 'none', size: 0, color: 'FFFFFF' },
  right: { style: 'none', size: 0, color: 'FFFFFF' },
  insideHorizontal: { style: 'none', size: 0, color: 'FFFFFF' },
  insideVertical: { style: 'none', size: 0, color: 'FFFFFF' },
} as const;

/** The links appendix: three QR cards a row; `codes` holds each address's PNG. */
export function linksAppendix(ctx: ExportContext, codes: ReadonlyMap<string, Uint8Array>): FileChild[] {
  const fontSize = Number(ctx.view.meta.fontSize) > 0 ? Number(ctx.view.meta.fontSize) : 12;
  const card = (index: number) => {
    const entry = ctx.qr.entries[index];
    if (!entry) return new TableCell({ width: { size: 33, type: WidthType.PERCENTAGE }, children: [new Paragraph({ children: [] })] });
    const png = codes.get(entry.url);
    const centred = (children: ParagraphChild[], spacing: { before?: number; after?: number; line?: number }) =>
      new Paragraph({ alignment: AlignmentType.CENTER, spacing, children });
    return new TableCell({
      width: { size: 33, type: WidthType.PERCENTAGE },
      verticalAlign: VerticalAlignTable.TOP,
      children: [
        ...(png
          ? [
              centred(
                [
                  new ImageRun({
                    type: 'png',
                    data: png,
                    transformation: { width: 104, height: 104 },
                    altText: { name: `QR ${entry.number}`, title: entry.url, description: entry.url },
                  }),
                ],
                { before: 160 },
              ),
            ]
          : []),
        centred([new TextRun({ text: `QR ${entry.number}`, bold: true, smallCaps: true })], { after: 0 }),
        centred([new TextRun({ text: oneLine(entry.label), italics: true, size: Math.round(fontSize * 1.6) })], { after: 0, line: 260 }),
        centred([new TextRun({ text: oneLine(shortUrl(entry.url, 60)), size: Math.round(fontSize * 1.4), color: '6B7280' })], {
          after: 200,
          line: 240,
        }),
      ],
    });
  };
  const rows: TableRow[] = [];
  for (let i = 0; i < ctx.qr.entries.length; i += 3)
    rows.push(new TableRow({ cantSplit: true, children: [card(i), card(i + 1), card(i + 2)] }));
  return [
    bookmarkedTitle('g_collegamenti', ctx.labels.links),
    new Paragraph({ children: [new TextRun({ text: oneLine(ctx.labels.linksIntro), italics: true })] }),
    new Table({ width: { size: 100, type: WidthType.PERCENTAGE }, borders: noBorders, rows }),
  ];
}
