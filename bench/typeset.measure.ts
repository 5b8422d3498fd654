// The typeset thesis: pagination of the generated 300-page thesis in the preview (the real
// app on WebKitGTK, and Chromium) beside WeasyPrint rendering the same document HTML and
// stylesheet, all three with the faces fontconfig gives the app for the thesis font; the
// preview again after edits (its laid-out chapters reused); then printing to PDF and the
// PDF/A conversion beside qpdf rewriting the file.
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
import { fontCatalogue } from '../ui/export/fonts';
import { launchChromium, pagedPage } from '../ui/export/testing/chromium';
import { fontLines, pageCount } from '../ui/export/testing/pdfpages';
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
/** Page count and fonts of each engine's PDF, compared at the end. */
const outcomes: { engine: string; pages: number; fonts: string[] }[] = [];

afterAll(() => {
  printFigures('typeset thesis', figures);
  console.log('page counts and fonts (the same document, stylesheet and font files):');
  for (const outcome of outcomes) console.log(`  ${outcome.engine}: ${outcome.pages} pages; fonts ${outcome.fonts.join(', ')}`);
  rmSync(scratch, { recursive: true, force: true });
});

/** The document HTML and stylesheet of a thesis, as the preview builds them. */
function typeset(source: Thesis) {
  const view = buildExportView(source, null, 'print');
  return { html: buildDocumentHtml(buildExportContext(view, 'print')), css: printStylesheet(view), lang: view.meta.docLang };
}

beforeAll(() => {
  thesis = generateThesis();
  ({ html, css, lang } = typeset(thesis));
});

const faceStyles = [
  { weight: 400, style: 'normal', pattern: 'weight=regular:slant=roman' },
  { weight: 700, style: 'normal', pattern: 'weight=bold:slant=roman' },
  { weight: 400, style: 'italic', pattern: 'weight=regular:slant=italic' },
  { weight: 700, style: 'italic', pattern: 'weight=bold:slant=italic' },
];

/**
 * Font-face rules giving the thesis font's first family the files fontconfig picks for it,
 * which is what WebKitGTK draws with; Chromium and WeasyPrint otherwise each pick their own
 * fallback. `inline` embeds the files (Chromium's page has no file access).
 */
function thesisFontFaces(inline: boolean): string {
  const font = fontCatalogue.find((entry) => entry.id === thesis.meta.font) ?? fontCatalogue[0];
  if (font.stored) return '';
  const family = /^'?([^',]+)'?/.exec(font.stack)![1];
  return faceStyles
    .map(({ weight, style, pattern }) => {
      const file = execFileSync('fc-match', ['-f', '%{file}', `${family}:${pattern}`], { encoding: 'utf8' }).trim();
      const src = inline ? `data:font/ttf;base64,${readFileSync(file).toString('base64')}` : `file://${file}`;
      return `@font-face { font-family: '${family}'; font-weight: ${weight}; font-style: ${style}; src: url(${src}); }`;
    })
    .join('\n');
}

/** Font names in a PDF, subset prefixes dropped. */
function pdfFonts(path: string): string[] {
  return [...new Set(fontLines(path).map((line) => line.split(/\s+/)[0].replace(/^[A-Z]{6}\+/, '')))];
}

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
    `<!doctype html><html lang="${lang}"><head><meta charset="utf-8"><style>${thesisFontFaces(false)}\n${css}</style></head><body>${wrapDocument(html, lang)}</body></html>`,
  );
  // ru_maxrss of the finished child is WeasyPrint's peak memory.
  const script =
    'import resource, subprocess, sys, time\nt = time.monotonic()\nr = subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL)\nprint(r.returncode, time.monotonic() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)';
  const out = spawnSync('python3', ['-c', script, 'weasyprint', file, join(scratch, 'weasy.pdf')], { encoding: 'utf8' });
  const [code, seconds, maxrssKb] = out.stdout.trim().split(/\s+/).map(Number);
  if (code !== 0) throw new Error(`weasyprint failed (${code}): ${out.stderr}`);
  weasyMs = seconds * 1000;
  const pages = pageCount(join(scratch, 'weasy.pdf'));
  outcomes.push({ engine: 'WeasyPrint', pages, fonts: pdfFonts(join(scratch, 'weasy.pdf')) });
  figures.push(
    { name: `WeasyPrint to PDF (${pages} pages)`, value: weasyMs, unit: 'ms' },
    { name: 'WeasyPrint peak memory', value: maxrssKb / 1024, unit: 'MB' },
  );
});

interface PagedWindow {
  velmarPaged: Window['velmarPaged'];
  pagination?: { teardown(): void };
}

/** The thesis with one word changed in its sixth chapter. */
function oneWordChanged(source: Thesis): Thesis {
  const edited = structuredClone(source);
  const paragraph = edited.chapters[5].content.content!.find((node) => node.type === 'paragraph')!;
  const text = paragraph.content!.find((node) => node.type === 'text')!;
  text.text = text.text!.replace(/^\S+/, 'Cambiata');
  return edited;
}

/** The thesis with about a page more in its second chapter. */
function pageAdded(source: Thesis): Thesis {
  const edited = structuredClone(source);
  const content = edited.chapters[1].content.content!;
  content.push(...structuredClone(content.filter((node) => node.type === 'paragraph').slice(0, 3)));
  return edited;
}

it('Chromium paginates the document in the preview code, whole and chapter by chapter', async () => {
  const browser = await launchChromium();
  try {
    const page = await pagedPage(browser, thesisFontFaces(true));
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    /** Paginates in the page (after tearing the last pagination down); answers time, pages and contents-number mistakes. */
    const paginateIn = (doc: { html: string; css: string; lang: string }, whole: boolean) =>
      page.evaluate(
        async ({ doc, whole }) => {
          const w = window as unknown as PagedWindow;
          w.pagination?.teardown();
          const host = document.getElementById('host')!;
          const start = performance.now();
          const pagination = whole ? await w.velmarPaged.paginate({ ...doc, host }) : await w.velmarPaged.paginateByUnits({ ...doc, host });
          const ms = performance.now() - start;
          w.pagination = pagination;
          // Each contents entry must show the page its target is on.
          const pages = pagination.pageElements();
          let wrong = 0;
          if (!whole)
            for (const entry of Array.from(host.querySelectorAll<HTMLElement>('.gx-toc-page[data-href]'))) {
              const target = host.querySelector(entry.dataset.href!);
              const shown = Number(/gx-page-ref (\d+)/.exec(entry.style.getPropertyValue('counter-reset'))?.[1]);
              if (!target || shown !== pages.findIndex((p) => p.contains(target)) + 1) wrong++;
            }
          return { ms, pages: pagination.pages, wrong };
        },
        { doc, whole },
      );
    const whole = await paginateIn({ html, css, lang }, true);
    const units = await paginateIn({ html, css, lang }, false);
    const renderers = () =>
      processes(/chromium.*--type=renderer/)
        .map(peakMb)
        .filter(Number.isFinite);
    const peak = Math.max(...renderers());
    const printed = join(scratch, 'chromium.pdf');
    writeFileSync(printed, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    outcomes.push({ engine: 'Chromium (chapter by chapter)', pages: pageCount(printed), fonts: pdfFonts(printed) });
    const again = await paginateIn({ html, css, lang }, false);
    const word = await paginateIn(typeset(oneWordChanged(thesis)), false);
    const added = await paginateIn(typeset(pageAdded(thesis)), false);
    await page.close();
    const vsWeasy = { name: 'WeasyPrint', value: weasyMs };
    figures.push(
      { name: `Chromium: whole-document pagination to "${whole.pages} pagine"`, value: whole.ms, unit: 'ms', floor: vsWeasy },
      {
        name: `Chromium: chapter-by-chapter pagination to "${units.pages} pagine" (empty cache)`,
        value: units.ms,
        unit: 'ms',
        floor: vsWeasy,
        goal: '≤ 0.75× WeasyPrint',
      },
      { name: 'Chromium renderer peak memory (both paginations)', value: peak, unit: 'MB' },
      { name: `Chromium: the preview again, thesis unchanged (${again.pages} pages)`, value: again.ms, unit: 'ms' },
      {
        name: `Chromium: the preview again after one word changed in chapter 6 (${word.pages} pages)`,
        value: word.ms,
        unit: 'ms',
        goal: '≤ 2 s',
      },
      {
        name: `Chromium: the preview again after a page added to chapter 2 (${units.pages} → ${added.pages} pages, ${added.wrong} contents numbers wrong)`,
        value: added.ms,
        unit: 'ms',
        goal: '≤ 5 s, no number wrong',
      },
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
    await timePreview(app);
    await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
    await click(app, 'Anteprima e stampa', true);
    const timing = await waitInPage(app);
    // The preview closed and opened again: every chapter comes from the cache.
    await click(app, 'Chiudi anteprima');
    await timePreview(app);
    await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
    await click(app, 'Anteprima e stampa', true);
    const again = await waitInPage(app);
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
      { name: 'WebKitGTK web process peak memory', value: peak, unit: 'MB', goal: '≤ 2× WeasyPrint' },
      {
        name: `WebKitGTK app: the preview opened again, thesis unchanged ("${again.pages} pagine")`,
        value: again.end! - again.start!,
        unit: 'ms',
      },
    );

    const { widthPt, heightPt } = paperFormat(thesis.layout.paper);
    const printStart = performance.now();
    const printed = await app.invoke<string>('print_to_pdf', { widthPt, heightPt });
    const printMs = performance.now() - printStart;
    printedPdf = join(scratch, 'stampa.pdf');
    writeFileSync(printedPdf, Buffer.from(printed, 'base64'));
    outcomes.push({
      engine: `WebKitGTK app (print_to_pdf, ${((printed.length * 0.75) / 1e6).toFixed(1)} MB)`,
      pages: pageCount(printedPdf),
      fonts: pdfFonts(printedPdf),
    });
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

/** Makes the page time the next preview, from the click on its button to the page count (within 20 ms). */
async function timePreview(app: AppSession): Promise<void> {
  await app.execute(
    `window.__typeset = {};
     if (!window.__typesetClicks) {
       window.__typesetClicks = true;
       document.addEventListener('click', (event) => {
         if (event.target.closest('button')?.textContent.trim() === 'Anteprima e stampa') window.__typeset.start = performance.now();
       }, true);
     }
     // A light poll: an observer of the whole body would run on every node the paginator moves.
     const poll = setInterval(() => {
       const status = document.querySelector('.gx-preview-status')?.textContent ?? '';
       const match = /(\\d+) pagine/.exec(status);
       if (match && window.__typeset.start) { window.__typeset.end = performance.now(); window.__typeset.pages = Number(match[1]); clearInterval(poll); }
     }, 20);`,
  );
}

/**
 * Waits for the page count the page recorded, in calls of at most a minute: the driver's
 * requests end at two minutes whatever the script timeout, and polling during the layout
 * would slow it down.
 */
async function waitInPage(app: AppSession): Promise<{ start?: number; end?: number; pages?: number }> {
  await app.driver.setTimeouts({ script: 90_000 });
  const deadline = Date.now() + 900_000;
  while (Date.now() < deadline) {
    const timing = await app.executeAsync<{ start?: number; end?: number; pages?: number } | null>(
      `const done = arguments[arguments.length - 1];
       const until = performance.now() + 60000;
       const wait = setInterval(() => {
         if (window.__typeset.end) { clearInterval(wait); done(window.__typeset); }
         else if (performance.now() > until) { clearInterval(wait); done(null); }
       }, 50);`,
    );
    if (timing) return timing;
  }
  throw new Error('the preview did not show its page count within 15 minutes');
}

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
