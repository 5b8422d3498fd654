// The typeset thesis in the real app: paginated in the preview on WebKitGTK, printed by the
// host and saved as PDF/A-2b through the native save dialog, then checked with real tools.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { AppSession, waitFor } from './harness';
import { click, css, type, waitForText } from './page';

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
});

it('saves the previewed thesis as a PDF/A-2b file with every font embedded', async () => {
  await type(app, 'Titolo', 'Città lente e mobilità dolce');
  await click(app, 'Inizia a scrivere');
  const editor = await css(app, '.ProseMirror');
  await app.driver.click(editor);
  await app.driver.sendKeys(editor, 'La mobilità dolce è un tema centrale per le città europee.');
  await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
  await click(app, 'Anteprima e stampa', true);
  const status = await waitForText(app, /\d+ pagine/, 120_000);
  const previewPages = Number(/(\d+) pagine/.exec(status)?.[1]);

  const target = join(app.folders.work, 'tesi-pdfa.pdf');
  await app.invoke('test_dialog_answer', { answer: target });
  await click(app, 'Salva PDF/A');
  await waitFor('the PDF/A file', async () => (existsSync(target) ? true : undefined), 120_000);

  const info = execFileSync('pdfinfo', [target]).toString();
  expect(info).toMatch(/Title:\s+Città lente e mobilità dolce/);
  expect(info).toMatch(/Page size:\s+595(\.\d+)? x 842(\.\d+)? pts/);
  expect(Number(/Pages:\s+(\d+)/.exec(info)?.[1])).toBe(previewPages);
  const metadata = execFileSync('pdfinfo', ['-meta', target]).toString();
  expect(metadata).toContain('<pdfaid:part>2</pdfaid:part>');
  expect(metadata).toContain('<pdfaid:conformance>B</pdfaid:conformance>');
  execFileSync('qpdf', ['--check', target]);
  const fonts = execFileSync('pdffonts', [target]).toString().split('\n').slice(2).filter(Boolean);
  expect(fonts.length).toBeGreaterThan(0);
  for (const line of fonts) expect(line).toMatch(/ yes /);
  expect(execFileSync('pdftotext', [target, '-']).toString()).toContain('La mobilità dolce è un tema centrale');
});
