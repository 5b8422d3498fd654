// The typeset thesis: pagination of the generated 300-page thesis in the preview (the real
// app on WebKitGTK, and Chromium) beside WeasyPrint rendering the same document HTML and
// stylesheet; then printing to PDF and the PDF/A conversion beside qpdf rewriting the file.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession, makeFolders, waitFor } from '../e2e/app/harness';
import { click } from '../e2e/app/page';
import { buildExportContext } from '../ui/export/context';
import { buildExportView } from '../ui/export/exportview';
import { buildDocumentHtml, wrapDocument } from '../ui/export/html';
import { convertToPdfA } from '../ui/export/pdfa';
import { paperFormat } from '../ui/export/paper';
import { printStylesheet } from '../ui/export/styles';
import { launchChromium, renderInChromium } from '../ui/export/testing/chromium';
import { pageCount } from '../ui/export/testing/pdfpages';
import type { Thesis } from '../ui/model/types';
import { serializeThesis } from '../ui/storage/fileformat';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const scratch = mkdtempSync(join(tmpdir(), 'velmar-typeset-bench-'));
let thesis: Thesis;
let html: string;
let css: string;
let lang: string;
let weasyMs = NaN;
let printedPdf = '';

afterAll(() => {
  printFigures('typeset thesis', figures);
  rmSync(scratch, { recursive: true, force: true });
});

beforeAll(() => {
  thesis = generateThesis();
  const view = buildExportView(thesis, null, 'print');
  html = buildDocumentHtml(buildExportContext(view, 'print'));
  css = printStylesheet(view);
  lang = view.meta.docLang;
});

/** Peak resident memory (VmHWM) of a process, in MB, or NaN once it is gone. */
function peakMb(pid: number): number {
  try {
    const match = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) / 1024 : NaN;
  } catch {
    return NaN;
  }
}

/** Processes whose command line matches `pattern` (and, when given, whose environment holds `envEntry`). */
function processes(pattern: RegExp, envEntry?: string): number[] {
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const cmdline = readFileSync(`/proc/${name}/cmdline`, 'utf8').replace(/\0/g, ' ');
      if (!pattern.test(cmdline)) continue;
      if (envEntry && !readFileSync(`/proc/${name}/environ`, 'utf8').split('\0').includes(envEntry)) continue;
      found.push(Number(name));
    } catch {
      // Gone or not ours.
    }
  }
  return found;
}

it('WeasyPrint renders the same document HTML and stylesheet', () => {
  const file = join(scratch, 'tesi.html');
  writeFileSync(
    file,
    `<!doctype html><html lang="${lang}"><head><meta charset="utf-8"><style>${css}</style></head><body>${wrapDocument(html, lang)}</body></html>`,
  );
  // ru_maxrss of the finished child is WeasyPrint's peak memory.
  const script =
    'import resource, subprocess, sys, time\nt = time.monotonic()\nr = subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL)\nprint(r.returncode, time.monotonic() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)';
  const out = spawnSync('python3', ['-c', script, 'weasyprint', file, join(scratch, 'weasy.pdf')], { encoding: 'utf8' });
  const [code, seconds, maxrssKb] = out.stdout.trim().split(/\s+/).map(Number);
  if (code !== 0) throw new Error(`weasyprint failed (${code}): ${out.stderr}`);
  weasyMs = seconds * 1000;
  const pages = pageCount(join(scratch, 'weasy.pdf'));
  console.log(`WeasyPrint: ${pages} pages`);
  figures.push(
    { name: `WeasyPrint to PDF (${pages} pages)`, value: weasyMs, unit: 'ms' },
    { name: 'WeasyPrint peak memory', value: maxrssKb / 1024, unit: 'MB' },
  );
});

it('Chromium paginates the document in the preview code', async () => {
  const browser = await launchChromium();
  try {
    const start = performance.now();
    const rendered = await renderInChromium(browser, html, css, lang);
    const ms = performance.now() - start;
    const peak = Math.max(
      ...processes(/chromium.*--type=renderer/)
        .map(peakMb)
        .filter(Number.isFinite),
    );
    await rendered.page.close();
    figures.push(
      {
        name: `Chromium: pagination to "${rendered.pages} pagine"`,
        value: ms,
        unit: 'ms',
        floor: { name: 'WeasyPrint', value: weasyMs },
        goal: '≤ 0.75× WeasyPrint',
      },
      { name: 'Chromium renderer peak memory', value: peak, unit: 'MB' },
    );
  } finally {
    await browser.close();
  }
});

it('the real app paginates, prints and saves PDF/A', async () => {
  const folders = makeFolders();
  const file = join(folders.work, 'tesi.velmar');
  writeFileSync(file, serializeThesis(thesis));
  const app = await AppSession.start({ folders, args: [file] });
  try {
    await waitFor(
      'the thesis',
      async () => ((await app.execute<boolean>('return !!document.querySelector(".ProseMirror")')) ? true : undefined),
      60_000,
    );
    // The page times itself, from the click on the preview button to the page count (within 20 ms).
    await app.execute(
      `window.__typeset = {};
       document.addEventListener('click', (event) => {
         if (event.target.closest('button')?.textContent.trim() === 'Anteprima e stampa') window.__typeset.start = performance.now();
       }, true);
       // A light poll: an observer of the whole body would run on every node the paginator moves.
       const poll = setInterval(() => {
         const status = document.querySelector('.gx-preview-status')?.textContent ?? '';
         const match = /(\\d+) pagine/.exec(status);
         if (match) { window.__typeset.end = performance.now(); window.__typeset.pages = Number(match[1]); clearInterval(poll); }
       }, 20);`,
    );
    await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
    await click(app, 'Anteprima e stampa', true);
    // One waiting call: polling the page through the driver during the layout slows it down.
    await app.driver.setTimeouts({ script: 600_000 });
    const timing = await app.executeAsync<{ start?: number; end?: number; pages?: number }>(
      `const done = arguments[arguments.length - 1];
       const wait = setInterval(() => { if (window.__typeset.end) { clearInterval(wait); done(window.__typeset); } }, 50);`,
    );
    const webProcess = processes(/WebKitWebProcess/, `XDG_DATA_HOME=${folders.dataHome}`);
    const peak = Math.max(...webProcess.map(peakMb).filter(Number.isFinite));
    figures.push(
      {
        name: `WebKitGTK app: pagination to "${timing.pages} pagine"`,
        value: timing.end! - timing.start!,
        unit: 'ms',
        floor: { name: 'WeasyPrint', value: weasyMs },
        goal: '≤ 0.75× WeasyPrint',
      },
      { name: 'WebKitGTK web process peak memory', value: peak, unit: 'MB' },
    );

    const { widthPt, heightPt } = paperFormat(thesis.layout.paper);
    const printStart = performance.now();
    const printed = await app.invoke<string>('print_to_pdf', { widthPt, heightPt });
    const printMs = performance.now() - printStart;
    printedPdf = join(scratch, 'stampa.pdf');
    writeFileSync(printedPdf, Buffer.from(printed, 'base64'));
    console.log(`printed ${pageCount(printedPdf)} pages, ${((printed.length * 0.75) / 1e6).toFixed(1)} MB`);
    figures.push({ name: 'print_to_pdf of the paginated thesis (incl. bridge to a test client)', value: printMs, unit: 'ms' });

    const target = join(folders.work, 'tesi-pdfa.pdf');
    await app.invoke('test_dialog_answer', { answer: target });
    const saveStart = performance.now();
    await click(app, 'Salva PDF/A');
    await waitFor('the PDF/A file', async () => (existsSync(target) ? true : undefined), 600_000);
    figures.push({
      name: '"Salva PDF/A": print + PDF/A conversion + write, in the app',
      value: performance.now() - saveStart,
      unit: 'ms',
      goal: '< 10 s',
    });
  } finally {
    await app.close();
    app.removeFolders();
  }
});

it('converts the printed thesis to PDF/A beside qpdf rewriting it', async () => {
  if (!printedPdf) throw new Error('no printed thesis (the app benchmark failed)');
  const bytes = new Uint8Array(readFileSync(printedPdf));
  const conversions: number[] = [];
  for (let i = 0; i < 3; i++) {
    const start = performance.now();
    await convertToPdfA(bytes, { title: thesis.meta.title, author: thesis.meta.author, lang, creator: 'Velmar bench' });
    conversions.push(performance.now() - start);
  }
  const rewrites: number[] = [];
  for (let i = 0; i < 3; i++) {
    const start = performance.now();
    execFileSync('qpdf', [printedPdf, join(scratch, 'qpdf.pdf')]);
    rewrites.push(performance.now() - start);
  }
  figures.push({
    name: 'PDF/A conversion (pdf-lib, Node), median of 3',
    value: median(conversions),
    unit: 'ms',
    floor: { name: 'qpdf rewriting the file', value: median(rewrites) },
    goal: '≤ 2× qpdf',
  });
});
