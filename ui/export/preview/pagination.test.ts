// Pages of the typeset thesis as Chromium prints them after Paged.js has laid them out:
// paper sizes, embedded fonts, running heads, footnotes, contents and cross-reference
// page numbers, read back with poppler; the printed file converted to PDF/A for qpdf.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { buildExportContext } from '../context';
import { buildExportView } from '../exportview';
import { buildDocumentHtml } from '../html';
import { printStylesheet } from '../styles';
import { convertToPdfA } from '../pdfa';
import { documentLabels } from '../labels';
import { garamondFaces, launchChromium, pagedPage, renderInChromium } from '../testing/chromium';
import { embeddedFont, findPage, fontLines, pageSize, pageText, run, sampleRunningHeads } from '../testing/pdfpages';
import { prose, sampleThesis, txt } from '../testing/sample';
import type { Thesis } from '../../model/types';

const dir = mkdtempSync(join(tmpdir(), 'velmar-pages-'));
let browser: Browser;
let faces: string;

beforeAll(async () => {
  browser = await launchChromium();
  faces = garamondFaces();
}, 60_000);
afterAll(async () => {
  await browser?.close();
});

/** Renders a thesis and prints it; answers the PDF's path and the pagination facts. */
async function printThesis(thesis: Thesis, name: string, options: { hideFinished?: boolean } = {}) {
  const view = buildExportView(thesis, null, 'print');
  const ctx = buildExportContext(view, 'print');
  const html = buildDocumentHtml(ctx);
  const rendered = await renderInChromium(browser, html, printStylesheet(view), view.meta.docLang, { ...options, fontFaces: faces });
  const pdf = await rendered.page.pdf({ preferCSSPageSize: true, printBackground: true });
  await rendered.page.close();
  const path = join(dir, `${name}.pdf`);
  writeFileSync(path, pdf);
  return { path, pages: rendered.pages, counts: rendered.counts, bytes: new Uint8Array(pdf) };
}

describe('pages printed from the preview', () => {
  it.each([
    ['A4', '595.28 x 841.89'],
    ['B5', '498.9 x 708.66'],
    ['A5', '419.53 x 595.28'],
    ['Letter', '612 x 792'],
  ])(
    'prints %s pages at the paper size',
    async (paper, size) => {
      const thesis = sampleThesis({ meta: { font: 'garamond' }, layout: { paper } });
      const { path } = await printThesis(thesis, `paper-${paper}`);
      const [w, h] = size.split(' x ').map(Number);
      const [printedW, printedH] = pageSize(path);
      expect(Math.abs(printedW - w)).toBeLessThan(1);
      expect(Math.abs(printedH - h)).toBeLessThan(1);
    },
    60_000,
  );

  describe('a sample thesis in EB Garamond', () => {
    let printed: Awaited<ReturnType<typeof printThesis>>;
    beforeAll(async () => {
      const thesis = sampleThesis({ meta: { font: 'garamond' }, layout: { mirrored: true } });
      thesis.chapters[2].content.content.push(...prose(14));
      printed = await printThesis(thesis, 'sample');
    }, 60_000);

    it('embeds every font', () => {
      const lines = fontLines(printed.path);
      expect(lines.length).toBeGreaterThan(0);
      for (const line of lines) expect(line, line).toMatch(embeddedFont);
      // Chromium writes variable fonts as embedded Type 3 fonts; WebKitGTK's printer as TrueType.
    });

    it('numbers the contents with the pages where chapters and sections begin', () => {
      const toc = pageText(printed.path, findPage(printed.path, printed.pages, 'Indice'));
      const chapter1 = findPage(printed.path, printed.pages, 'CAPITOLO 1', 4);
      const chapter2 = findPage(printed.path, printed.pages, 'CAPITOLO 2', chapter1 + 1);
      const section = findPage(printed.path, printed.pages, 'Un sottoparagrafo', chapter1);
      expect(chapter1).toBeGreaterThan(0);
      expect(toc).toMatch(new RegExp(`Stato dell’arte\\s+${chapter1}\\s*\\n`));
      expect(toc).toMatch(new RegExp(`Risultati\\s+${chapter2}\\s*\\n`));
      expect(toc).toMatch(new RegExp(`Un sottoparagrafo\\s+${section}\\s*\\n`));
      // Cross reference to the section: ", p." and its page.
      expect(pageText(printed.path, chapter1).replace(/\s+/g, ' ')).toContain(`§ 1.1.1, p. ${section}`);
    });

    it('shows footnotes at the foot of the page of their call, and broken references marked', () => {
      const chapter1 = findPage(printed.path, printed.pages, 'CAPITOLO 1', 4);
      const text = pageText(printed.path, chapter1);
      expect(text).toContain('Nota sulla mappa.');
      expect(text.indexOf('Nota sulla mappa.')).toBeGreaterThan(text.indexOf('Il sito'));
      expect(text).toContain('[rimando non valido]');
      expect(text).toContain('QR 1');
    });

    it('keeps the title page and contents free of running heads and hides them on chapter starts', () => {
      const tocPage = findPage(printed.path, printed.pages, 'Indice');
      const chapter1 = findPage(printed.path, printed.pages, 'CAPITOLO 1', 4);
      const firstLines = [1, tocPage, chapter1].map((page) => pageText(printed.path, page).trim().split('\n')[0].replace(/\s+/g, ''));
      expect(firstLines).toEqual(['UNIVERSITÀDIBOLOGNA', 'Indice', 'CAPITOLO1']);
      // The page after a chapter's first does have its running head.
      expect(
        pageText(printed.path, chapter1 + 1)
          .trim()
          .split('\n')[0],
      ).toMatch(/Stato dell’arte|La città lenta/);
    });

    it('swaps the header slots on left-hand pages of a mirrored layout', () => {
      // A page of chapter 1 after its first: the running head shows the title and the chapter.
      const chapter1 = findPage(printed.path, printed.pages, 'CAPITOLO 1', 4);
      const heads = sampleRunningHeads(printed.path, printed.pages, chapter1 + 1);
      expect(heads).toHaveLength(2);
      for (const head of heads) {
        if (head.left) expect(head.titleX, `page ${head.page}`).toBeGreaterThan(head.chapterX);
        else expect(head.titleX, `page ${head.page}`).toBeLessThan(head.chapterX);
      }
    });

    it('counts the pages of every chapter', () => {
      expect(Object.keys(printed.counts).sort()).toEqual(['chIntro001', 'chapter002', 'chapter003']);
      expect(Object.values(printed.counts).every((n) => n >= 1)).toBe(true);
    });

    it('converts the printed file to PDF/A that qpdf finds clean', async () => {
      const pdfa = await convertToPdfA(printed.bytes, {
        title: 'La città lenta',
        author: 'Anna Rossi',
        lang: 'it',
        creator: 'Velmar 0.12.1',
      });
      const path = join(dir, 'sample-pdfa.pdf');
      writeFileSync(path, pdfa);
      const check = spawnSync('qpdf', ['--check', path], { encoding: 'utf8' });
      expect(check.status, check.stdout + check.stderr).toBe(0);
      expect(run('pdfinfo', [path])).toMatch(new RegExp(`Pages:\\s+${printed.pages}`));
      expect(fontLines(path).every((line) => embeddedFont.test(line))).toBe(true);
    });
  });

  it('gives the same pages and numbers with finished pages hidden from layout as without', async () => {
    const thesis = sampleThesis({ meta: { font: 'garamond' } });
    const fast = await printThesis(thesis, 'fast', { hideFinished: true });
    const plain = await printThesis(thesis, 'plain', { hideFinished: false });
    expect(fast.pages).toBe(plain.pages);
    expect(fast.counts).toEqual(plain.counts);
    for (let page = 1; page <= fast.pages; page++) expect(pageText(fast.path, page)).toBe(pageText(plain.path, page));
  }, 90_000);
});

it('stops laying out pages once its pagination is aborted, and leaves the host empty', async () => {
  const thesis = sampleThesis();
  thesis.chapters[2].content.content.push(...prose(120));
  const view = buildExportView(thesis, null, 'print');
  const html = buildDocumentHtml(buildExportContext(view, 'print'));
  const page = await pagedPage(browser);
  try {
    const outcome = await page.evaluate(
      async ({ html, css, lang }) => {
        const host = document.getElementById('host')!;
        const controller = new AbortController();
        let laidOut = 0;
        const error = await window.velmarPaged
          .paginate({ html, css, lang, host, signal: controller.signal, onPage: (n) => ((laidOut = n), n === 3 && controller.abort()) })
          .then(
            () => null,
            (e: Error) => e.name,
          );
        // Give a pagination that ignored the abort time to go on.
        await new Promise((resolve) => setTimeout(resolve, 500));
        return { error, laidOut, children: host.childElementCount };
      },
      { html, css: printStylesheet(view), lang: view.meta.docLang },
    );
    expect(outcome).toEqual({ error: 'AbortError', laidOut: expect.any(Number), children: 0 });
    expect(outcome.laidOut).toBeLessThanOrEqual(4);
  } finally {
    await page.close();
  }
}, 60_000);

describe('pagination of damaged and unusual theses', () => {
  it('paginates a right-to-left thesis with an empty chapter, a deleted source, a missing image and a broken reference', async () => {
    const thesis = sampleThesis({ meta: { title: 'المدينة البطيئة', languages: { primary: 'ar', secondary: [] } } });
    thesis.chapters.push({ ...thesis.chapters[2], id: 'chEmpty001', title: 'Capitolo vuoto', content: { type: 'doc', content: [] } });
    thesis.chapters[2].content.content.push({
      type: 'paragraph',
      content: [
        txt('Secondo una fonte cancellata'),
        { type: 'cite', attrs: { id: 'citeGone01', sourceId: 'srcGone001', page: '12' } },
        txt(' il tema resta aperto.'),
      ],
    });
    const { path, pages, counts } = await printThesis(thesis, 'damaged');
    expect(pages).toBeGreaterThan(3);
    expect(counts.chEmpty001).toBeGreaterThanOrEqual(1);
    expect(findPage(path, pages, 'Capitolo vuoto')).toBeGreaterThan(0);
    expect(findPage(path, pages, 'il tema resta aperto')).toBeGreaterThan(0);
    expect(findPage(path, pages, documentLabels('ar').brokenRef)).toBeGreaterThan(0);
  }, 60_000);

  it('paginates a 2,000-page thesis', async () => {
    const thesis = sampleThesis();
    thesis.chapters = Array.from({ length: 40 }, (_, i) => ({
      ...thesis.chapters[2],
      id: `chLong${String(i).padStart(4, '0')}`,
      title: `Capitolo lungo ${i + 1}`,
      content: { type: 'doc', content: prose(350, `Capitolo ${i + 1}`) },
    }));
    const view = buildExportView(thesis, null, 'print');
    const rendered = await renderInChromium(
      browser,
      buildDocumentHtml(buildExportContext(view, 'print')),
      printStylesheet(view),
      view.meta.docLang,
    );
    // The last paragraph is laid out, on one of the last pages (the back matter follows it).
    const lastParagraphPage = await rendered.page.evaluate(() => {
      const pages = [...document.querySelectorAll('.pagedjs_page')];
      return pages.length - pages.findIndex((page) => page.textContent?.includes('Capitolo 40, paragrafo 350:'));
    });
    await rendered.page.close();
    expect(rendered.pages).toBeGreaterThanOrEqual(2000);
    expect(Object.keys(rendered.counts)).toHaveLength(40);
    expect(lastParagraphPage).toBeLessThanOrEqual(5);
  }, 600_000);
});
