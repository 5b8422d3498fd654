// @vitest-environment jsdom
// Importing: the generated 300-page thesis as a Word file written by LibreOffice (from the
// document HTML), converted into chapters beside pandoc converting the same file to HTML;
// then the same thesis as a PDF written by LibreOffice, its text rebuilt beside poppler's
// pdftotext. Peak memory of each, characters kept, and the longest stall of the thread that
// runs the work (timer ticks every 5 ms that come late).
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterAll, beforeAll, it } from 'vitest';
import { buildExportContext } from '../ui/export/context';
import { buildExportView } from '../ui/export/exportview';
import { buildDocumentHtml, wrapDocument } from '../ui/export/html';
import { prepareDocument } from '../ui/import/importDocument';
import { openPdf, pdfToContent, type PdfLib } from '../ui/import/pdf/pdfdoc';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const scratch = mkdtempSync(join(tmpdir(), 'velmar-import-bench-'));
let docx: Uint8Array;
let pdf: Uint8Array;
let docxPath = '';
let pdfPath = '';

afterAll(() => {
  printFigures('import', figures);
  rmSync(scratch, { recursive: true, force: true });
});

/** LibreOffice reading the HTML into Writer and writing it in another format, in a profile of its own. */
function libreOffice(input: string, format: 'docx' | 'pdf'): void {
  execFileSync(
    'soffice',
    [
      '--headless',
      '--norestore',
      `-env:UserInstallation=file://${scratch}/lo-${format}`,
      '--infilter=HTML (StarWriter)',
      '--convert-to',
      format,
      '--outdir',
      scratch,
      input,
    ],
    { stdio: 'ignore', timeout: 900_000 },
  );
}

beforeAll(() => {
  const thesis = generateThesis();
  const view = buildExportView(thesis, null, 'print');
  const body = wrapDocument(buildDocumentHtml(buildExportContext(view, 'print')), view.meta.docLang);
  const html = join(scratch, 'tesi.html');
  writeFileSync(
    html,
    `<!doctype html><html><head><meta charset="utf-8"><title>${view.meta.title}</title></head><body>${body}</body></html>`,
  );
  libreOffice(html, 'docx');
  libreOffice(html, 'pdf');
  docxPath = join(scratch, 'tesi.docx');
  pdfPath = join(scratch, 'tesi.pdf');
  docx = new Uint8Array(readFileSync(docxPath));
  pdf = new Uint8Array(readFileSync(pdfPath));
}, 900_000);

/** Runs work while a 5 ms timer measures how late its ticks come; returns the result, time and stall. */
async function watched<T>(work: () => Promise<T>): Promise<{ result: T; ms: number; stallMs: number; rssMb: number }> {
  let last = performance.now();
  let stall = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    stall = Math.max(stall, now - last - 5);
    last = now;
  }, 5);
  const rssBefore = process.resourceUsage().maxRSS;
  const start = performance.now();
  const result = await work();
  const ms = performance.now() - start;
  clearInterval(timer);
  stall = Math.max(stall, performance.now() - last - 5);
  return { result, ms, stallMs: stall, rssMb: (process.resourceUsage().maxRSS - rssBefore) / 1024 };
}

/** Wall time and peak memory of an outside program, from GNU time. */
function timedTool(program: string, args: string[]): { ms: number; rssMb: number; out: string } {
  const start = performance.now();
  const run = spawnSync('/usr/bin/time', ['-f', '%M', program, ...args], { encoding: 'utf8', maxBuffer: 256 << 20 });
  const ms = performance.now() - start;
  const rssKb = Number(run.stderr.trim().split('\n').pop());
  return { ms, rssMb: rssKb / 1024, out: run.stdout };
}

it('imports the 300-page thesis as a Word file beside pandoc', async () => {
  const ours: number[] = [];
  const pandoc: number[] = [];
  let stall = 0;
  let rss = 0;
  let pandocRss = 0;
  let chapters = 0;
  for (let i = 0; i < 3; i++) {
    const run = await watched(() => prepareDocument('tesi.docx', docx));
    ours.push(run.ms);
    stall = Math.max(stall, run.stallMs);
    rss = Math.max(rss, run.rssMb);
    chapters = run.result.chapters.length;
    const tool = timedTool('pandoc', [docxPath, '-t', 'html', '-o', join(scratch, 'pandoc.html')]);
    pandoc.push(tool.ms);
    pandocRss = Math.max(pandocRss, tool.rssMb);
  }
  figures.push(
    {
      name: `Word import of the 300-page thesis (${chapters} chapters, ${(docx.length / 1e6).toFixed(1)} MB)`,
      value: median(ours),
      unit: 'ms',
      floor: { name: 'pandoc to HTML', value: median(pandoc) },
      goal: '≤ 1.0×',
    },
    { name: 'Word import: growth of peak memory', value: rss, unit: 'MB', floor: { name: 'pandoc peak memory', value: pandocRss } },
    { name: 'Word import: longest stall of the working thread', value: stall, unit: 'ms' },
  );
});

it('rebuilds the text of the 300-page thesis PDF beside pdftotext', async () => {
  const ours: number[] = [];
  const poppler: number[] = [];
  let stall = 0;
  let rss = 0;
  let popplerRss = 0;
  let kept = 0;
  let pages = 0;
  let oracleChars = 0;
  for (let i = 0; i < 3; i++) {
    const run = await watched(async () => {
      const doc = await openPdf(pdfjs as unknown as PdfLib, pdf);
      pages = doc.numPages;
      const rebuilt = await pdfToContent(doc, 1, doc.numPages);
      await doc.destroy();
      return rebuilt;
    });
    ours.push(run.ms);
    stall = Math.max(stall, run.stallMs);
    rss = Math.max(rss, run.rssMb);
    kept = run.result.chars;
    const tool = timedTool('pdftotext', [pdfPath, '-']);
    poppler.push(tool.ms);
    popplerRss = Math.max(popplerRss, tool.rssMb);
    oracleChars = tool.out.replace(/\s+/g, ' ').trim().length;
  }
  figures.push(
    {
      name: `PDF text reconstruction (${pages} pages)`,
      value: median(ours),
      unit: 'ms',
      floor: { name: 'pdftotext', value: median(poppler) },
    },
    {
      name: 'PDF text: characters kept (pdftotext finds the value in the floor)',
      value: kept,
      unit: 'chars',
      floor: { name: 'pdftotext characters', value: oracleChars },
    },
    { name: 'PDF text: growth of peak memory', value: rss, unit: 'MB', floor: { name: 'pdftotext peak memory', value: popplerRss } },
    { name: 'PDF text: longest stall of the working thread (pdf.js without its worker here)', value: stall, unit: 'ms' },
  );
});
