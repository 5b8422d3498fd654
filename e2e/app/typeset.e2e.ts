// The typeset thesis as the real app prints it: a sample thesis opened from its file,
// paginated in the preview on WebKitGTK and saved as PDF/A through the host's printing,
// then read back with poppler and qpdf.
import { spawnSync } from 'node:child_process';
import { existsSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  embeddedFont,
  findPage,
  fontLines,
  pageCount,
  pageSize,
  pageText,
  run,
  sampleRunningHeads,
  squeezed,
} from '../../ui/export/testing/pdfpages';
import { prose, sampleThesis } from '../../ui/export/testing/sample';
import type { Thesis } from '../../ui/model/types';
import { serializeThesis } from '../../ui/storage/fileformat';
import { AppSession, makeFolders, waitFor } from './harness';
import { click, waitForText } from './page';

const scratchRoots: string[] = [];
afterAll(() => {
  if (!process.env.VELMAR_KEEP_E2E) for (const root of scratchRoots) rmSync(root, { recursive: true, force: true });
});

interface Printed {
  /** The PDF/A file. */
  path: string;
  /** The PDF printed through the print dialog. */
  printedPath: string;
  previewPages: number;
}

/** Opens the thesis in a fresh app, previews it, prints it and saves the PDF/A; answers the files and the preview's page count. */
async function printInApp(thesis: Thesis, name: string): Promise<Printed> {
  const folders = makeFolders();
  scratchRoots.push(resolve(folders.work, '..'));
  const file = join(folders.work, `${name}.velmar`);
  writeFileSync(file, serializeThesis(thesis));
  const app = await AppSession.start({ folders, args: [file] });
  try {
    await waitForText(app, thesis.meta.title, 30_000);
    await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
    await click(app, 'Anteprima e stampa', true);
    const status = await waitForText(app, /\d+ pagine/, 120_000);
    // "Stampa / Salva PDF": the print dialog, answered with a file by the test queue.
    const printedPath = join(folders.work, `${name}-stampa.pdf`);
    await app.invoke('test_dialog_answer', { answer: printedPath });
    await click(app, 'Stampa / Salva PDF');
    await waitFor('the printed file', async () => (existsSync(printedPath) && pageCount(printedPath) > 0 ? true : undefined), 120_000);
    const path = join(folders.work, `${name}.pdf`);
    await app.invoke('test_dialog_answer', { answer: path });
    await click(app, 'Salva PDF/A');
    await waitFor('the PDF/A file', async () => (existsSync(path) ? true : undefined), 120_000);
    await waitForText(app, 'PDF/A salvato', 30_000);
    return { path, printedPath, previewPages: Number(/(\d+) pagine/.exec(status)?.[1]) };
  } finally {
    await app.close();
  }
}

describe('the thesis printed by the real app', () => {
  it.each([
    ['A4', 595.28, 841.89],
    ['B5', 498.9, 708.66],
    ['A5', 419.53, 595.28],
    ['Letter', 612, 792],
  ] as const)(
    'prints %s pages at the paper size, one sheet per previewed page, as PDF/A and through the print dialog',
    async (paper, width, height) => {
      const printed = await printInApp(sampleThesis({ layout: { paper } }), `carta-${paper}`);
      for (const file of [printed.path, printed.printedPath]) {
        const [printedW, printedH] = pageSize(file);
        // WebKitGTK writes the page box in whole points.
        expect(Math.abs(printedW - width), file).toBeLessThanOrEqual(0.5);
        expect(Math.abs(printedH - height), file).toBeLessThanOrEqual(0.5);
        expect(pageCount(file), file).toBe(printed.previewPages);
      }
      expect(pageText(printed.printedPath, 1)).toEqual(pageText(printed.path, 1));
    },
    240_000,
  );

  describe('a mirrored sample thesis in EB Garamond', () => {
    let printed: Printed;
    beforeAll(async () => {
      const thesis = sampleThesis({ meta: { font: 'garamond' }, layout: { mirrored: true } });
      thesis.chapters[2].content.content.push(...prose(14));
      printed = await printInApp(thesis, 'specchio');
    }, 240_000);

    it('is a clean PDF/A-2b file with every font embedded', () => {
      const check = spawnSync('qpdf', ['--check', printed.path], { encoding: 'utf8' });
      expect(check.status, check.stdout + check.stderr).toBe(0);
      const metadata = run('pdfinfo', ['-meta', printed.path]);
      expect(metadata).toContain('<pdfaid:part>2</pdfaid:part>');
      expect(metadata).toContain('<pdfaid:conformance>B</pdfaid:conformance>');
      const fonts = fontLines(printed.path);
      expect(fonts.length).toBeGreaterThan(0);
      for (const line of fonts) expect(line, line).toMatch(embeddedFont);
    });

    it('numbers the contents with the pages where chapters and sections begin', () => {
      const pages = pageCount(printed.path);
      const toc = pageText(printed.path, findPage(printed.path, pages, 'Indice'));
      const chapter1 = findPage(printed.path, pages, 'CAPITOLO 1', 4);
      const chapter2 = findPage(printed.path, pages, 'CAPITOLO 2', chapter1 + 1);
      const section = findPage(printed.path, pages, 'Un sottoparagrafo', chapter1);
      expect(chapter1).toBeGreaterThan(0);
      expect(toc).toMatch(new RegExp(`Stato dell’arte\\s+${chapter1}\\s*\\n`));
      expect(toc).toMatch(new RegExp(`Risultati\\s+${chapter2}\\s*\\n`));
      expect(toc).toMatch(new RegExp(`Un sottoparagrafo\\s+${section}\\s*\\n`));
      expect(pageText(printed.path, chapter1).replace(/\s+/g, ' ')).toContain(`§ 1.1.1, p. ${section}`);
    });

    it('puts footnotes at the foot of their page and marks the broken reference', () => {
      const chapter1 = findPage(printed.path, pageCount(printed.path), 'CAPITOLO 1', 4);
      const text = pageText(printed.path, chapter1);
      expect(text.indexOf('Nota sulla mappa.')).toBeGreaterThan(text.indexOf('Il sito'));
      expect(text).toContain('[rimando non valido]');
    });

    it('keeps every letter of the text, ligatures included', () => {
      const chapter1 = findPage(printed.path, pageCount(printed.path), 'CAPITOLO 1', 4);
      expect(pageText(printed.path, chapter1)).toContain('Definizioni');
    });

    it('hides the running head on chapter starts and swaps its slots on left-hand pages', () => {
      const pages = pageCount(printed.path);
      const chapter1 = findPage(printed.path, pages, 'CAPITOLO 1', 4);
      expect(squeezed(pageText(printed.path, chapter1).trim().split('\n')[0])).toBe('CAPITOLO1');
      const heads = sampleRunningHeads(printed.path, pages, chapter1 + 1);
      expect(heads).toHaveLength(2);
      for (const head of heads) {
        if (head.left) expect(head.titleX, `page ${head.page}`).toBeGreaterThan(head.chapterX);
        else expect(head.titleX, `page ${head.page}`).toBeLessThan(head.chapterX);
      }
    });
  });
});
