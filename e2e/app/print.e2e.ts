// Printing keeps sizes: a point in the page is a point on paper, and a page-sized page
// stays one page. Measured on the PDF the real app prints.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { AppSession } from './harness';

let app: AppSession;
const scratch = mkdtempSync(join(tmpdir(), 'velmar-print-'));
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
});

/** Prints the page as it is on A4 and answers the PDF's path and page count. */
async function printA4(name: string): Promise<{ pdf: string; pages: number }> {
  const pdf = join(scratch, `${name}.pdf`);
  writeFileSync(pdf, Buffer.from(await app.invoke<string>('print_to_pdf', { widthPt: 595.28, heightPt: 841.89 }), 'base64'));
  return { pdf, pages: Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1]) };
}

/** Shows the given sheets, each a paper-wide block as the typeset preview lays them out. */
async function showSheets(sheets: string): Promise<void> {
  await app.execute(
    `document.body.innerHTML = arguments[0];
     const style = document.createElement('style');
     style.textContent = '@page { size: 595.28pt 841.89pt; margin: 0 } html, body { margin: 0; padding: 0; background: none }'
       + ' .sheet { width: 210mm; break-after: page; overflow: hidden } .sheet:last-child { break-after: auto }';
     document.head.appendChild(style);`,
    sheets,
  );
}

/** Prints a black box of the given size in points on a paper-wide A4 sheet; answers pages and the box's size in points. */
async function printBox(widthPt: number, heightPt: number): Promise<{ pages: number; width: number; height: number }> {
  await showSheets(`<div class="sheet"><div style="width:${widthPt}pt;height:${heightPt}pt;background:#000"></div></div>`);
  const { pdf, pages } = await printA4(`box-${heightPt}`);
  // One pixel per point: count the black rows and columns of the first page.
  execFileSync('pdftoppm', ['-r', '72', '-gray', '-f', '1', '-l', '1', pdf, join(scratch, `box-${heightPt}`)]);
  const image = readFileSync(
    join(
      scratch,
      readdirSync(scratch).find((name) => name.startsWith(`box-${heightPt}`) && name.endsWith('.pgm'))!,
    ),
  );
  const header = image.subarray(0, 20).toString('latin1').split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  const pixels = image.subarray(image.length - w * h);
  let height = 0;
  for (let y = 0; y < h; y++) if (pixels[y * w + 5] < 128) height++;
  let width = 0;
  for (let x = 0; x < w; x++) if (pixels[5 * w + x] < 128) width++;
  return { pages, width, height };
}

it.each([
  [100, 700],
  [300, 820],
])('a %d × %d pt box prints at its size on one A4 page', async (widthPt, heightPt) => {
  const printed = await printBox(widthPt, heightPt);
  expect(printed.pages).toBe(1);
  expect(Math.abs(printed.width - widthPt)).toBeLessThanOrEqual(2);
  expect(Math.abs(printed.height - heightPt)).toBeLessThanOrEqual(2);
});

it('sheets as tall as the paper, less two pixels, print one per page', async () => {
  const sheets = [1, 2, 3, 4, 5].map((n) => `<div class="sheet" style="height: calc(297mm - 2px)">Foglio ${n}</div>`).join('');
  await showSheets(sheets);
  const { pdf, pages } = await printA4('sheets');
  expect(pages).toBe(5);
  for (let n = 1; n <= 5; n++) {
    expect(
      execFileSync('pdftotext', ['-f', String(n), '-l', String(n), pdf, '-'])
        .toString()
        .trim(),
    ).toBe(`Foglio ${n}`);
  }
});
