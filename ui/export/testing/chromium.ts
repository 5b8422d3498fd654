// Paginating the typeset document in Debian's Chromium with the preview's own code, then
// printing it to PDF, for tests that check pages with poppler and qpdf.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build } from 'vite';

const exportDir = resolve(import.meta.dirname, '..');
const repoDir = resolve(exportDir, '../..');

let bundle: Promise<string> | null = null;

/** The pagination module bundled as one classic script. */
export function pagedBundle(): Promise<string> {
  bundle ??= (async () => {
    const result = await build({
      configFile: false,
      logLevel: 'silent',
      root: repoDir,
      build: {
        write: false,
        minify: false,
        lib: { entry: resolve(exportDir, 'testing/pagedentry.ts'), formats: ['iife'], name: 'velmarPagedBundle', fileName: 'paged' },
      },
    });
    const outputs = Array.isArray(result) ? result : [result];
    for (const output of outputs) {
      if ('output' in output) {
        const chunk = output.output.find((item) => item.type === 'chunk');
        if (chunk && chunk.type === 'chunk') return chunk.code;
      }
    }
    throw new Error('no bundle produced');
  })();
  return bundle;
}

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

/** Font-face rules for EB Garamond (Latin subsets) with the files inlined. */
export function garamondFaces(): string {
  const dir = resolve(repoDir, 'node_modules/@fontsource-variable/eb-garamond/files');
  return (['normal', 'italic'] as const)
    .map((style) => {
      const data = readFileSync(resolve(dir, `eb-garamond-latin-wght-${style}.woff2`)).toString('base64');
      return `@font-face { font-family: 'EB Garamond'; font-style: ${style}; font-weight: 400 800; src: url(data:font/woff2;base64,${data}) format('woff2-variations'); }`;
    })
    .join('\n');
}

export interface Rendered {
  pages: number;
  counts: Record<string, number>;
  page: Page;
}

/** A fresh page with an empty `#host` element and the pagination module as `window.velmarPaged`. */
export async function pagedPage(browser: Browser, fontFaces = ''): Promise<Page> {
  const page = await browser.newPage();
  await page.setContent(
    `<!doctype html><html><head><meta charset="utf-8"><style>${fontFaces}</style></head><body><div id="host"></div></body></html>`,
  );
  await page.addScriptTag({ content: await pagedBundle() });
  return page;
}

/** Paginates a document in a fresh page of the browser. */
export async function renderInChromium(
  browser: Browser,
  html: string,
  css: string,
  lang: string,
  options: { hideFinished?: boolean; fontFaces?: string } = {},
): Promise<Rendered> {
  const page = await pagedPage(browser, options.fontFaces);
  const result = await page.evaluate(
    async ({ html, css, lang, hideFinished }) => {
      await document.fonts.ready;
      const host = document.getElementById('host')!;
      const pagination = await window.velmarPaged.paginate({ html, css, lang, host, hideFinished });
      return { pages: pagination.pages, counts: window.velmarPaged.chapterPageCounts(pagination.pageElements()) };
    },
    { html, css, lang, hideFinished: options.hideFinished },
  );
  return { ...result, page };
}
