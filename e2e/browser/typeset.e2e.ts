// Unit-by-unit pagination against one whole-document pagination, in Debian's Chromium:
// both printed to PDF and read back with poppler, page by page (page count, running heads
// and page numbers, contents and cross-reference numbers, the page each footnote is on).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { generateThesis } from '../../bench/generate';
import { buildExportContext } from '../../ui/export/context';
import { buildExportView } from '../../ui/export/exportview';
import { buildDocumentHtml } from '../../ui/export/html';
import { printStylesheet } from '../../ui/export/styles';
import { garamondFaces, launchChromium, pagedPage } from '../../ui/export/testing/chromium';
import { run } from '../../ui/export/testing/pdfpages';
import { fn, h, p, pixel, prose, sampleThesis, txt, xref } from '../../ui/export/testing/sample';
import type { ContentNode, Thesis } from '../../ui/model/types';

const dir = mkdtempSync(join(tmpdir(), 'velmar-units-'));
let browser: Browser;
let faces: string;

beforeAll(async () => {
  browser = await launchChromium();
  faces = garamondFaces();
}, 60_000);
afterAll(async () => {
  await browser?.close();
});

interface Layout {
  pages: number;
  /** Units laid out (not taken from the cache). */
  laidOut: number;
}

function documentOf(thesis: Thesis) {
  const view = buildExportView(thesis, null, 'print');
  return { html: buildDocumentHtml(buildExportContext(view, 'print')), css: printStylesheet(view), lang: view.meta.docLang };
}

/**
 * Paginates in `page` (whole document, or by units with the page's own cache), prints, and
 * answers the text of every printed page.
 */
async function paginateAndRead(page: Page, thesis: Thesis, mode: 'whole' | 'units', name: string) {
  const layout = await page.evaluate(
    async ({ doc, mode }) => {
      await document.fonts.ready;
      const paged = window.velmarPaged;
      const host = document.getElementById('host')!;
      (window as unknown as { pagination?: { teardown(): void } }).pagination?.teardown();
      const cache = ((window as unknown as { unitCache?: InstanceType<typeof paged.PageCache> }).unitCache ??= new paged.PageCache(1e9));
      let laidOut = 0;
      const before = cache.count;
      const pagination =
        mode === 'whole'
          ? await paged.paginate({ ...doc, host })
          : await paged.paginateByUnits({ ...doc, host, cache, onPage: () => undefined });
      laidOut = cache.count - before;
      (window as unknown as { pagination?: { teardown(): void } }).pagination = pagination;
      return { pages: pagination.pages, laidOut };
    },
    { doc: documentOf(thesis), mode },
  );
  const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
  const path = join(dir, `${name}.pdf`);
  writeFileSync(path, pdf);
  const text = run('pdftotext', ['-layout', path, '-']).split('\f').slice(0, -1);
  return { layout: layout as Layout, text };
}

/** A thesis whose chapters refer to sections and figures of chapters before and after them. */
function crossReferencedThesis(): Thesis {
  const thesis = sampleThesis({ meta: { font: 'garamond' }, layout: { mirrored: true, headerCenter: '{pagina} / {pagine}' } });
  const chapters = ['Metodo', 'Casi di studio', 'Discussione', 'Prospettive'];
  for (const [i, title] of chapters.entries()) {
    const n = i + 1;
    const content: ContentNode[] = [
      h(2, `secX${n}a0000`, `Primo paragrafo ${n}`),
      p(
        txt(`Come in `),
        xref(`secX${((i + 2) % chapters.length) + 1}b0000`),
        txt(' e in '),
        xref(`secX${(i % chapters.length) + 1}a0000`),
        txt(' e in '),
        xref('sec0000002'),
        fn(`fnX${n}a00000`, `Nota ${n} del paragrafo iniziale.`),
      ),
      ...prose(6 + 5 * i, `Capitolo ${title}`),
      h(3, `secX${n}b0000`, `Secondo paragrafo ${n}`),
      p(txt('Rimando indietro a '), xref('sec0000001'), fn(`fnX${n}b00000`, `Nota ${n} vicino alla fine.`)),
      ...prose(3, `Chiusura ${title}`),
    ];
    thesis.chapters.push({ ...thesis.chapters[2], id: `chX${n}000000`, title, content: { type: 'doc', content } });
  }
  return thesis;
}

/** The benchmark thesis at a fifth of its size, with images that load. */
function generatedThesis(): Thesis {
  const thesis = generateThesis(0.2);
  return { ...thesis, images: thesis.images.map((image) => ({ ...image, src: pixel })) };
}

describe('unit-by-unit pagination gives the pages of one whole-document pagination', () => {
  it.each([
    ['a sample thesis in EB Garamond', () => sampleThesis({ meta: { font: 'garamond' } })],
    ['a mirrored thesis with cross references between chapters', crossReferencedThesis],
    ['a generated thesis', generatedThesis],
  ])(
    '%s',
    async (name, make) => {
      const thesis = make();
      const page = await pagedPage(browser, faces);
      try {
        const whole = await paginateAndRead(page, thesis, 'whole', `${name}-whole`);
        const units = await paginateAndRead(page, thesis, 'units', `${name}-units`);
        expect(units.layout.pages).toBe(whole.layout.pages);
        expect(units.text.length).toBe(whole.layout.pages);
        for (let i = 0; i < whole.text.length; i++) expect(units.text[i], `page ${i + 1}`).toBe(whole.text[i]);
      } finally {
        await page.close();
      }
    },
    300_000,
  );
});

describe('pages of unchanged units are reused after an edit', () => {
  it('lays out again only the edited chapter, and still matches a whole-document pagination', async () => {
    const thesis = crossReferencedThesis();
    const page = await pagedPage(browser, faces);
    try {
      const cold = await paginateAndRead(page, thesis, 'units', 'edit-cold');
      expect(cold.layout.laidOut).toBe(thesis.chapters.length + 2);
      const edits: [string, (t: Thesis) => void][] = [
        ['one word in the fifth chapter', (t) => t.chapters[4].content.content!.splice(3, 1, p(txt('Una parola cambiata.')))],
        ['a page more in the second chapter', (t) => t.chapters[1].content.content!.push(...prose(6, 'Aggiunta'))],
      ];
      for (const [name, edit] of edits) {
        edit(thesis);
        const units = await paginateAndRead(page, thesis, 'units', `edit-${name}`);
        const whole = await paginateAndRead(page, thesis, 'whole', `edit-${name}-whole`);
        expect(units.layout.laidOut, name).toBe(1);
        expect(units.text, name).toEqual(whole.text);
      }
    } finally {
      await page.close();
    }
  }, 300_000);
});

it('stops at the next page once aborted, and leaves neither pages nor styles behind', async () => {
  const thesis = sampleThesis();
  thesis.chapters[2].content.content!.push(...prose(120));
  const page = await pagedPage(browser);
  try {
    const outcome = await page.evaluate(async (doc) => {
      const host = document.getElementById('host')!;
      const styles = () => document.querySelectorAll('style[data-pagedjs-inserted-styles]').length;
      const before = styles();
      const controller = new AbortController();
      let laidOut = 0;
      const error = await window.velmarPaged
        .paginateByUnits({
          ...doc,
          host,
          cache: new window.velmarPaged.PageCache(1e9),
          signal: controller.signal,
          onPage: (n) => ((laidOut = n), n === 6 && controller.abort()),
        })
        .then(
          () => null,
          (e: Error) => e.name,
        );
      await new Promise((resolve) => setTimeout(resolve, 500));
      return { error, laidOut, children: host.childElementCount, styles: styles() - before };
    }, documentOf(thesis));
    expect(outcome).toEqual({ error: 'AbortError', laidOut: expect.any(Number), children: 0, styles: 0 });
    expect(outcome.laidOut).toBeLessThanOrEqual(7);
  } finally {
    await page.close();
  }
}, 60_000);

it('lays out the contents again when their filled page numbers no longer fit, and numbers them right', async () => {
  const thesis = sampleThesis({ meta: { font: 'garamond' } });
  thesis.chapters = Array.from({ length: 30 }, (_, i) => ({
    ...thesis.chapters[2],
    id: `chFit${String(i).padStart(5, '0')}`,
    title: `Capitolo breve ${i + 1}`,
    content: { type: 'doc', content: prose(2, `Capitolo ${i + 1}`) },
  }));
  const doc = documentOf(thesis);
  // Every digit of a contents number on a line of its own: "0" while laid out takes one
  // line, the filled two-digit numbers two, and the contents outgrow their pages.
  doc.css += '\n.gx-toc-page::after { display: inline-block; width: 0.5em; word-break: break-all; }';
  const page = await pagedPage(browser, faces);
  try {
    const outcome = await page.evaluate(async (doc) => {
      await document.fonts.ready;
      const host = document.getElementById('host')!;
      const pagination = await window.velmarPaged.paginateByUnits({ ...doc, host, cache: new window.velmarPaged.PageCache(1e9) });
      const pages = pagination.pageElements();
      const entries = Array.from(host.querySelectorAll<HTMLElement>('.gx-toc-page[data-href]'));
      const wrong = entries.filter((entry) => {
        const target = host.querySelector(entry.dataset.href!);
        const shown = Number(/gx-page-ref (\d+)/.exec(entry.style.getPropertyValue('counter-reset'))?.[1]);
        return !target || shown !== pages.findIndex((p) => p.contains(target)) + 1;
      }).length;
      const spilled = entries.filter((entry) => {
        const area = entry.closest('.pagedjs_page')!.querySelector('.pagedjs_page_content')!.getBoundingClientRect();
        const box = entry.closest('li')!.getBoundingClientRect();
        return box.bottom > area.bottom + 1 || box.right > area.right + 1;
      }).length;
      const tocPages = new Set(entries.map((entry) => entry.closest('.pagedjs_page'))).size;
      return { entries: entries.length, wrong, spilled, tocPages };
    }, doc);
    // Thirty chapters and the closing acknowledgements.
    expect(outcome).toEqual({ entries: 31, wrong: 0, spilled: 0, tocPages: expect.any(Number) });
    expect(outcome.tocPages).toBeGreaterThan(1);
  } finally {
    await page.close();
  }
}, 120_000);
