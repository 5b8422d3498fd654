// The page-number estimator on small documents whose pagination follows from Word's rules:
// every line is exactly 12 pt, so an A4 page with 2.5 cm margins holds 58 of them.

import { describe, expect, it } from 'vitest';
import { Bookmark, Document, FootnoteReferenceRun, LineRuleType, Packer, Paragraph, TextRun, type ISectionOptions } from 'docx';
import { createPageEstimator } from './estimator';

const exactLine = { line: 240, lineRule: LineRuleType.EXACT, before: 0, after: 0 };
const page = {
  size: { width: 11906, height: 16838 },
  margin: { top: 1418, bottom: 1418, left: 1418, right: 1418, header: 591, footer: 591 },
};

const filler = (n: number) => Array.from({ length: n }, (_, i) => new Paragraph({ children: [new TextRun(`Riga ${i + 1}`)] }));
/** A paragraph of `lines` lines (explicit breaks), bookmarked at its start. */
const marked = (name: string, lines: number, options: { keepNext?: boolean; widowControl?: boolean } = {}) =>
  new Paragraph({
    ...options,
    children: [
      new Bookmark({ id: name, children: [new TextRun('Inizio')] }),
      ...Array.from({ length: lines - 1 }, (_, i) => new TextRun({ text: `seguito ${i + 1}`, break: 1 })),
    ],
  });

async function estimate(sections: ISectionOptions[], options: { guess?: boolean; font?: string } = {}) {
  const estimating = createPageEstimator({ guess: options.guess ?? false });
  const doc = new Document({
    styles: {
      default: { document: { run: { font: options.font ?? 'Times New Roman', size: 24 }, paragraph: { spacing: exactLine } } },
      paragraphStyles: [{ id: 'FootnoteText', name: 'footnote text', run: { size: 24 }, paragraph: { spacing: exactLine } }],
    },
    pageNumbers: estimating.estimator,
    sections: sections.map((section) => ({ ...section, properties: { page, ...section.properties } })),
  });
  await Packer.pack(doc, 'uint8array');
  const report = estimating.report();
  expect(report).not.toBeNull();
  return report!;
}

describe('page-number estimator', () => {
  it('counts pages per section and finds bookmarks after page breaks', async () => {
    const report = await estimate([
      { children: filler(3) },
      {
        children: [
          ...filler(70),
          new Paragraph({ pageBreakBefore: true, children: [new Bookmark({ id: 'dopo', children: [new TextRun('Dopo')] })] }),
        ],
      },
      { children: [marked('ultima', 1)] },
    ]);
    expect(report.settled).toBe(true);
    expect(report.sectionPageCounts).toEqual([1, 3, 1]);
    expect(report.pageCount).toBe(5);
    expect(report.bookmarkPages.get('dopo')).toBe(4);
    expect(report.bookmarkPages.get('ultima')).toBe(5);
    expect(report.guesses).toEqual([]);
  });

  it.each([
    // A heading on the last line keeps with the paragraph after it.
    { name: 'keep with next', before: 57, lines: 1, keepNext: true, page: 2 },
    { name: 'no keep with next', before: 57, lines: 1, keepNext: false, page: 1 },
    // Three lines from line 57: two fit, one would be a widow; widow control moves the paragraph.
    { name: 'widow control', before: 56, lines: 3, widowControl: true, page: 2 },
    { name: 'widows allowed', before: 56, lines: 3, widowControl: false, page: 1 },
    // One line left: the first line alone would be an orphan.
    { name: 'orphan control', before: 57, lines: 4, widowControl: true, page: 2 },
  ])('follows $name', async ({ before, lines, keepNext, widowControl, page: expected }) => {
    const children = [...filler(before), marked('titolo', 1, { keepNext }), ...(keepNext === undefined ? [] : filler(2))];
    if (widowControl !== undefined) children.splice(before, 1, marked('titolo', lines, { widowControl }), ...filler(2));
    const report = await estimate([{ children }]);
    expect(report.bookmarkPages.get('titolo')).toBe(expected);
  });

  it('leaves room at the foot of the page for the footnotes of its lines', async () => {
    const note = new Paragraph({
      style: 'FootnoteText',
      children: Array.from({ length: 10 }, (_, i) => new TextRun({ text: `nota ${i}`, break: i ? 1 : 0 })),
    });
    const withNote = (lines: number) => [
      ...filler(lines),
      new Paragraph({
        children: [new Bookmark({ id: 'richiamo', children: [new TextRun('Richiamo')] }), new FootnoteReferenceRun({ children: [note] })],
      }),
    ];
    // 40 lines and a ten-line note fit on one page. On the last line the call would fit but
    // not its note's first line, so the line goes to the next page with it.
    expect((await estimate([{ children: withNote(40) }])).bookmarkPages.get('richiamo')).toBe(1);
    expect((await estimate([{ children: withNote(57) }])).bookmarkPages.get('richiamo')).toBe(2);
  });

  it('guesses a font it has no widths for, and says so, only when allowed to', async () => {
    const children = [...filler(80), marked('fine', 1)];
    const strict = await estimate([{ children }], { font: 'EB Garamond' });
    expect(strict.settled).toBe(false);
    expect(strict.bookmarkPages.size).toBe(0);
    const guessed = await estimate([{ children }], { font: 'EB Garamond', guess: true });
    expect(guessed.settled).toBe(true);
    expect(guessed.bookmarkPages.get('fine')).toBe(2);
    expect(guessed.guesses.map((g) => g.reason).join(' ')).toMatch(/font/);
  });
});
