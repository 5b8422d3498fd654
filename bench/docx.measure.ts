// The Word export of the generated 300-page thesis: time to the .docx bytes with and without
// the page-number estimator, beside pandoc converting the same thesis's document HTML to
// DOCX; then the estimator's accuracy against LibreOffice's own layout of the same files
// (each contents heading's page found in LibreOffice's PDF), on the big thesis and on two
// smaller ones with lists, quotes and long footnotes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import { afterAll, beforeAll, it } from 'vitest';
import { buildExportContext } from '../ui/export/context';
import { exportDocxWithReport, type DocxResult } from '../ui/export/docx/docx';
import { libreOfficePdf, pdfPageTexts } from '../ui/export/docx/testing/oracles';
import { buildExportView, type ExportView } from '../ui/export/exportview';
import { buildDocumentHtml, wrapDocument } from '../ui/export/html';
import type { ContentNode, Thesis } from '../ui/model/types';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const scratch = mkdtempSync(join(tmpdir(), 'velmar-docx-bench-'));
let view: ExportView;

beforeAll(() => {
  view = buildExportView(generateThesis(), null);
});

afterAll(() => {
  printFigures('word export', figures);
  rmSync(scratch, { recursive: true, force: true });
});

const peakMb = () => process.resourceUsage().maxRSS / 1024;

async function timed<T>(runs: number, work: () => Promise<T> | T): Promise<{ ms: number; last: T }> {
  const samples: number[] = [];
  let last: T | undefined;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    last = await work();
    samples.push(performance.now() - start);
  }
  return { ms: median(samples), last: last as T };
}

/**
 * The document HTML with its inline images written out as files beside it: pandoc's HTML
 * reader takes minutes and gigabytes over megabytes of data addresses, the same images as
 * files it reads in a moment.
 */
function htmlWithImageFiles(html: string): string {
  let n = 0;
  return html.replace(/src="data:image\/(png|jpeg|gif);base64,([^"]+)"/g, (_, type: string, data: string) => {
    const name = `image-${++n}.${type === 'jpeg' ? 'jpg' : type}`;
    writeFileSync(join(scratch, name), Buffer.from(data, 'base64'));
    return `src="${name}"`;
  });
}

it('times the export beside pandoc', async () => {
  const html = htmlWithImageFiles(wrapDocument(buildDocumentHtml(buildExportContext(view, 'print')), view.meta.docLang));
  const htmlPath = join(scratch, 'thesis.html');
  writeFileSync(htmlPath, `<!doctype html><html><head><meta charset="utf-8"></head><body>${html}</body></html>`);
  const pandoc = await timed(2, () =>
    execFileSync('pandoc', ['-f', 'html', '-t', 'docx', '--resource-path', scratch, '-o', join(scratch, 'pandoc.docx'), htmlPath]),
  );
  const without = await timed(2, () => exportDocxWithReport(view, { estimator: null }));
  const withEstimator = await timed(2, () => exportDocxWithReport(view));
  const floor = { name: 'pandoc HTML → DOCX', value: pandoc.ms };
  figures.push(
    { name: 'DOCX bytes with the estimator', value: withEstimator.ms, unit: 'ms', floor, goal: '≤ 1.0× pandoc and < 5000 ms' },
    { name: 'DOCX bytes without the estimator', value: without.ms, unit: 'ms', floor },
    { name: 'peak resident memory of the run', value: peakMb(), unit: 'MB' },
    { name: 'estimated pages', value: withEstimator.last.estimate?.pageCount ?? NaN, unit: 'pages' },
  );
});

/** Headings, each with the page the estimator gave its `_Toc` bookmark, in document order. */
async function estimatedHeadings(result: DocxResult): Promise<Array<{ text: string; page: number }>> {
  const body = await (await JSZip.loadAsync(result.bytes)).file('word/document.xml')!.async('string');
  const headings: Array<{ text: string; page: number }> = [];
  for (const [paragraph] of body.matchAll(/<w:p\b(?:(?!<\/w:p>).)*?<w:bookmarkStart w:name="_Toc\d+".*?<\/w:p>/gs)) {
    const name = /w:name="(_Toc\d+)"/.exec(paragraph)![1];
    const text = [...paragraph.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join('');
    const page = result.estimate?.bookmarkPages.get(name);
    if (page !== undefined) headings.push({ text: squash(decode(text)), page });
  }
  return headings;
}

const squash = (text: string) => text.replace(/\s+/g, ' ').trim();
const decode = (text: string) =>
  text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');

/** Compares the estimator's heading pages and page count with LibreOffice's layout of the file. */
async function accuracy(name: string, source: ExportView): Promise<void> {
  const result = await exportDocxWithReport(source);
  const path = join(scratch, `${name}.docx`);
  writeFileSync(path, result.bytes);
  const pages = pdfPageTexts(await libreOfficePdf(path, scratch)).map((page) => page.split('\n').map(squash));
  const headings = await estimatedHeadings(result);
  const tocPage = pages.findIndex((lines) => lines.some((line) => /\.{4,}\s*\d+$/.test(line)));
  const differences: number[] = [];
  let from = tocPage + 1;
  for (const heading of headings) {
    // In order, past the contents: the first line on a page that starts with the heading's
    // text (its first words: a long heading wraps).
    const start = heading.text.slice(0, 28);
    let found = -1;
    for (let i = from; i < pages.length && found < 0; i++) if (pages[i].some((line) => line.startsWith(start))) found = i;
    if (found < 0) {
      if (process.env.VELMAR_DOCX_DIAG) console.log(`${name}: «${heading.text}» not found`);
      continue;
    }
    differences.push(Math.abs(found + 1 - heading.page));
    if (process.env.VELMAR_DOCX_DIAG && found + 1 !== heading.page)
      console.log(`${name}: «${heading.text}» estimated ${heading.page}, LibreOffice ${found + 1}`);
    from = found;
  }
  const mean = differences.reduce((a, b) => a + b, 0) / Math.max(1, differences.length);
  const estimated = result.estimate?.pageCount ?? NaN;
  figures.push(
    { name: `${name}: contents entries compared`, value: differences.length, unit: `of ${headings.length}` },
    { name: `${name}: mean page difference`, value: mean, unit: 'pages', goal: '≤ 0.5' },
    { name: `${name}: max page difference`, value: Math.max(0, ...differences), unit: 'pages', goal: '≤ 2' },
    {
      name: `${name}: total pages, estimator vs LibreOffice`,
      value: (Math.abs(estimated - pages.length) / pages.length) * 100,
      unit: `% (${estimated} vs ${pages.length})`,
      goal: '≤ 2 %',
    },
    { name: `${name}: places guessed`, value: result.estimate?.guesses.length ?? NaN, unit: 'guesses' },
  );
}

const item = (...blocks: ContentNode[]): ContentNode => ({ type: 'listItem', content: blocks });
const para = (text: string, ...extra: ContentNode[]): ContentNode => ({ type: 'paragraph', content: [{ type: 'text', text }, ...extra] });

/** A generated thesis with a quote, nested lists and a long footnote every few paragraphs. */
function variedThesis(scale: number, seed: number, meta: Record<string, unknown>, layout: Record<string, unknown>): Thesis {
  const thesis = generateThesis(scale, seed);
  Object.assign(thesis.meta, meta);
  Object.assign(thesis.layout, layout);
  let n = 0;
  for (const chapter of thesis.chapters) {
    const blocks: ContentNode[] = [];
    for (const [i, block] of (chapter.content.content ?? []).entries()) {
      blocks.push(block);
      if (i % 6 !== 5) continue;
      n++;
      blocks.push(
        {
          type: 'blockquote',
          content: [
            para(`Una citazione lunga del testamento numero ${n}, riportata per intero perché è il cuore del discorso. `.repeat(3)),
          ],
        },
        {
          type: 'bulletList',
          content: [
            item(para(`Primo punto ${n}`), {
              type: 'orderedList',
              content: [item(para('Sottopunto alfa')), item(para('Sottopunto beta'))],
            }),
            item(para(`Secondo punto ${n} con una riga più lunga che va a capo nella pagina stretta del formato scelto.`)),
          ],
        },
        para(`Un paragrafo con una nota lunga ${n}.`, {
          type: 'footnote',
          attrs: { id: `longnote${n}`, text: 'Questa nota spiega a lungo il metodo di campionamento e le sue conseguenze. '.repeat(5) },
        }),
      );
    }
    chapter.content = { ...chapter.content, content: blocks };
  }
  return thesis;
}

it('compares the estimator with LibreOffice on a small thesis', () =>
  accuracy('small thesis', buildExportView(variedThesis(0.08, 7, {}, {}), null)));

it('compares the estimator with LibreOffice on a small thesis on B5, double spaced', () =>
  accuracy(
    'small B5 thesis',
    buildExportView(
      variedThesis(0.12, 11, { lineHeight: 2, fontSize: 11, notesRestart: 'continuous' }, { paper: 'B5', mirrored: true }),
      null,
    ),
  ));

it('compares the estimator with LibreOffice on the 300-page thesis', () => accuracy('300-page thesis', view));
