import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { beforeAll, describe, expect, it } from 'vitest';
import { BudgetExceeded } from '../budgets';
import { fixtures, libreOffice, pdfLatex, run, tempDir } from '../testing/outside';
import { base64ToBytes } from '../../bridge/base64';
import type { ContentNode } from '../../model/types';
import { openPdf, pdfToContent, PdfPasswordError, PdfUnreadableError, type PdfDocument, type PdfLib } from './pdfdoc';
import { clampRange, editableContent, inspectPdf, lockedAttachment, pageNodes } from './pdfimport';

const lib = pdfjs as unknown as PdfLib;
const text = (node: ContentNode): string => (node.text ?? '') + (node.content ?? []).map(text).join('');
const headings = (blocks: ContentNode[]) => blocks.filter((b) => b.type === 'heading').map((b) => [b.attrs?.level, text(b)]);
/** Draws nothing: the page numbers asked for are what these tests look at. */
const fakeDraw = async (_doc: PdfDocument, page: number) => ({ src: `data:image/jpeg;base64,page${page}`, w: 10, h: 14 });

function latex(name: string, body: string): Uint8Array {
  const dir = tempDir();
  const file = join(dir, `${name}.tex`);
  writeFileSync(file, body);
  return pdfLatex(file);
}

/** Characters other than white space, for comparing with pdftotext. */
const ink = (s: string) => s.replace(/\s+/g, '').length;

describe('text reconstruction of a two-column pdfTeX article', () => {
  let bytes: Uint8Array;
  let blocks: ContentNode[];
  let chars: number;
  beforeAll(async () => {
    bytes = pdfLatex(join(fixtures, 'twocolumn.tex'));
    const doc = await openPdf(lib, bytes);
    ({ blocks, chars } = await pdfToContent(doc, 1, doc.numPages));
  }, 120_000);

  it('finds the letter-spaced title and the section headings without their numbers', () => {
    expect(headings(blocks)).toEqual([
      [2, 'TITOLO SPAZIATO'],
      [3, 'Il paesaggio agrario'],
      [3, 'Le fonti d’archivio'],
      [3, 'Conclusioni provvisorie'],
    ]);
  });

  it('drops running heads, page numbers and note marks', () => {
    const all = blocks.map(text);
    expect(all.filter((s) => s.includes('Rassegna di studi'))).toEqual([]);
    expect(all.filter((s) => /^\d+$/.test(s))).toEqual([]);
    expect(all).toContain('Una nota a piè di pagina sul paesaggio.');
  });

  it('reads the columns one after the other and joins lines into paragraphs', () => {
    const first = blocks.find((b) => text(b).startsWith('Il paesaggio agrario italiano'))!;
    expect(text(first)).toContain(
      'nasce da una lunga storia di bonifiche, terrazzamenti e dissodamenti che hanno trasformato la penisola.',
    );
    // A paragraph never runs from one column into the other at the same height.
    expect(blocks.every((b) => !/Integer arcu est, nonummy in, \d/.test(text(b)))).toBe(true);
  });

  it('keeps the body text that pdftotext finds, less heads and numbers', () => {
    const dir = tempDir();
    writeFileSync(join(dir, 'a.pdf'), bytes);
    const oracle = run('pdftotext', [join(dir, 'a.pdf'), '-']);
    const ours = blocks.map(text).join('');
    expect(ink(ours)).toBeGreaterThan(ink(oracle) * 0.9);
    expect(ink(ours)).toBeLessThanOrEqual(ink(oracle));
    expect(chars).toBeGreaterThan(ink(ours));
  });
});

describe('text reconstruction of a LibreOffice PDF', () => {
  let blocks: ContentNode[];
  let pages = 0;
  beforeAll(async () => {
    const dir = tempDir();
    // Paragraphs of different lengths, so that no body line repeats at the same place on every page.
    const crops = ['grano', 'vite', 'olivo', 'castagno', 'prato', 'bosco ceduo', 'orto'];
    const sentence = (i: number) =>
      `Paragrafo ${i}: ${'il catasto descrive ogni particella '.repeat(1 + (i % 3))}con la coltura (${crops[i % 7]}) e la rendita stimata.`;
    const paragraph = (i: number) => `<text:p text:style-name="Text_20_body">${sentence(i)}</text:p>`;
    const body = [
      '<text:h text:style-name="Heading_20_1" text:outline-level="1">Le fonti catastali</text:h>',
      ...Array.from({ length: 40 }, (_, i) => paragraph(i + 1)),
      '<text:h text:style-name="Heading_20_2" text:outline-level="2">2.1 Il catasto leopoldino</text:h>',
      ...Array.from({ length: 40 }, (_, i) => paragraph(i + 41)),
    ].join('');
    const fodt = readFileSync(join(fixtures, 'paged.fodt'), 'utf8').replace('<!--BODY-->', body);
    writeFileSync(join(dir, 'paged.fodt'), fodt);
    const bytes = libreOffice(join(dir, 'paged.fodt'), 'pdf', 'pdf');
    const doc = await openPdf(lib, bytes);
    pages = doc.numPages;
    ({ blocks } = await pdfToContent(doc, 1, doc.numPages));
  }, 120_000);

  it('gives headings, one paragraph per paragraph, and no header or footer', () => {
    // Running heads are recognised from three pages on.
    expect(pages).toBeGreaterThanOrEqual(3);
    expect(headings(blocks)).toEqual([
      [2, 'Le fonti catastali'],
      [3, 'Il catasto leopoldino'],
    ]);
    const paragraphs = blocks.filter((b) => b.type === 'paragraph').map(text);
    expect(paragraphs).toHaveLength(80);
    expect(paragraphs[79]).toBe(
      'Paragrafo 80: il catasto descrive ogni particella il catasto descrive ogni particella il catasto descrive ogni particella con la coltura (castagno) e la rendita stimata.',
    );
    expect(paragraphs.some((p) => /Università degli Studi|Pagina \d/.test(p))).toBe(false);
  });
});

describe('opening PDFs', () => {
  it('refuses a password-protected PDF with its own message', async () => {
    const dir = tempDir();
    writeFileSync(join(dir, 'in.pdf'), latex('plain', '\\documentclass{article}\\begin{document}Segreto.\\end{document}'));
    run('qpdf', ['--encrypt', 'utente', 'proprietario', '256', '--', join(dir, 'in.pdf'), join(dir, 'out.pdf')]);
    const error = await openPdf(lib, new Uint8Array(readFileSync(join(dir, 'out.pdf')))).catch((e: Error) => e);
    expect(error).toBeInstanceOf(PdfPasswordError);
    expect((error as Error).message).toBe('Il PDF è protetto da password: aprilo e salvalo senza protezione, poi riprova');
  }, 60_000);

  it.each([
    ['a truncated file', (pdf: Uint8Array) => pdf.slice(0, 400)],
    ['a file that is not a PDF', () => new TextEncoder().encode('<html>non un pdf</html>')],
  ])(
    'refuses %s as unreadable',
    async (_name, damage) => {
      const whole = latex('plain', '\\documentclass{article}\\begin{document}Testo.\\end{document}');
      const error = await openPdf(lib, damage(whole)).catch((e: Error) => e);
      expect(error).toBeInstanceOf(PdfUnreadableError);
      expect((error as Error).message).toBe('Il file non è un PDF leggibile');
    },
    60_000,
  );

  it('refuses 5,000 pages by the page budget', async () => {
    const bytes = latex(
      'many',
      '\\documentclass{article}\\pagestyle{empty}\\begin{document}\\count1=0 \\loop\\null\\newpage\\advance\\count1 by 1 \\ifnum\\count1<5000\\repeat\\end{document}',
    );
    const error = await openPdf(lib, bytes).catch((e: Error) => e);
    expect(error).toBeInstanceOf(BudgetExceeded);
    expect((error as Error).message).toBe('il PDF supera il limite di 2000 pagine');
  }, 120_000);

  it('sees a scanned page as having no text: attach only', async () => {
    const dir = tempDir();
    run('convert', ['-size', '800x1100', 'xc:white', '-fill', 'black', '-draw', 'rectangle 100,100 700,140', join(dir, 'scan.jpg')]);
    writeFileSync(
      join(dir, 'scan.tex'),
      '\\documentclass{article}\\usepackage{graphicx}\\pagestyle{empty}\\begin{document}\\noindent\\includegraphics[width=\\textwidth]{scan.jpg}\\end{document}',
    );
    run('pdflatex', ['-interaction=nonstopmode', '-halt-on-error', 'scan.tex'], { cwd: dir });
    const overview = await inspectPdf(lib, new Uint8Array(readFileSync(join(dir, 'scan.pdf'))), fakeDraw);
    expect(overview).toMatchObject({ pages: 1, hasText: false, thumbnail: { src: 'data:image/jpeg;base64,page1' } });
    await expect(editableContent(overview.doc, 1, 1, () => {})).rejects.toThrow(
      'In queste pagine non c’è testo da integrare (forse è una scansione): allegale come pagine bloccate.',
    );
  }, 60_000);
});

describe('attaching pages', () => {
  it('attaches pages 3–5 of ten: all pages counted, images for the range, the digest and the file', async () => {
    const bytes = latex(
      'ten',
      '\\documentclass{article}\\begin{document}\\count1=1 \\loop Pagina \\the\\count1.\\newpage\\advance\\count1 by 1 \\ifnum\\count1<11\\repeat\\end{document}',
    );
    const doc = await openPdf(lib, bytes);
    const steps: string[] = [];
    const attachment = await lockedAttachment(doc, 'dieci.pdf', bytes, 3, 5, (s) => steps.push(s), fakeDraw);
    expect(attachment.pages).toBe(10);
    expect(attachment.pageImages.map((image) => image?.src.slice(-5) ?? null)).toEqual([
      null,
      null,
      'page3',
      'page4',
      'page5',
      null,
      null,
      null,
      null,
      null,
    ]);
    expect(attachment.sha256).toBe(createHash('sha256').update(bytes).digest('hex'));
    expect(base64ToBytes(attachment.pdf)).toEqual(bytes);
    expect(steps).toEqual([
      'Preparo le pagine: 1 di 3',
      'Preparo le pagine: 2 di 3',
      'Preparo le pagine: 3 di 3',
      'Allego il documento originale…',
    ]);
    expect(pageNodes('att1', 3, 5).map((n) => [n.type, n.attrs?.attachmentId, n.attrs?.page])).toEqual([
      ['pdfPage', 'att1', 3],
      ['pdfPage', 'att1', 4],
      ['pdfPage', 'att1', 5],
    ]);
  }, 60_000);

  it.each([
    [0, 99, 10, { from: 1, to: 10 }],
    [7, 3, 10, { from: 7, to: 7 }],
    [12, 15, 10, { from: 10, to: 10 }],
  ])('clamps the range %i–%i of %i pages', (from, to, pages, expected) => {
    expect(clampRange(from, to, pages)).toEqual(expected);
  });
});
