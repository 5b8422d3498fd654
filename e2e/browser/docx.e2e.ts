// Saving the thesis as Word from the trial-export dialog of the built web UI: the exporter is
// loaded on demand, the file comes down under the common export name, and pandoc reads it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'velmar-docx-browser-'));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

it('saves the thesis as a Word file that pandoc reads back', async () => {
  const { page, problems } = await ui.open();
  await page.getByLabel('Titolo', { exact: true }).fill('La mobilità dolce');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.chapter-title-field').fill('Premessa metodologica');
  await page.locator('.ProseMirror').click();
  await page.keyboard.type('Le città lente cambiano le abitudini di chi le abita.');
  await page.keyboard.press('Control+e');
  const downloading = page.waitForEvent('download', { timeout: 120_000 });
  await page.getByRole('button', { name: /Word \(\.docx\)/ }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe('La mobilità dolce.docx');
  const saved = join(scratch, 'tesi.docx');
  await download.saveAs(saved);
  const markdown = execFileSync('pandoc', ['-f', 'docx', '-t', 'markdown', saved], { encoding: 'utf8' });
  expect(markdown).toMatch(/^# .*Premessa metodologica/m);
  expect(markdown).toContain('Le città lente cambiano le abitudini di chi le abita.');
  expect(problems).toEqual([]);
}, 180_000);
