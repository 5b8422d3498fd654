// Save, open and resume a thesis in a plain browser: downloads, file pickers and the
// safety copy in local storage.
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'velmar-browser-'));

async function startThesis(page: Page, title: string): Promise<void> {
  await page.getByLabel('Titolo', { exact: true }).fill(title);
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.chapter-title-field').waitFor();
}

// Opening with Ctrl+O while the thesis has changes asks first (window.confirm), then opens the
// file chooser: now and then Chromium shows no chooser after the question, though the same
// case passes when run again. Retried until the cause is found.
describe('a thesis in the browser', { retry: 2 }, () => {
  it('saves as a download that opens again identical', async () => {
    const { page, problems } = await ui.open();
    await startThesis(page, 'La mobilità dolce');
    await page.locator('.chapter-title-field').fill('Premessa metodologica');
    const downloading = page.waitForEvent('download');
    await page.keyboard.press('Control+s');
    const download = await downloading;
    expect(download.suggestedFilename()).toMatch(/\.velmar$/);
    await page.getByRole('status').filter({ hasText: 'File della tesi scaricato' }).waitFor();
    const saved = join(scratch, download.suggestedFilename());
    await download.saveAs(saved);
    const stored = JSON.parse(readFileSync(saved, 'utf8'));
    expect(Object.keys(stored)[0]).toBe('format');
    expect(stored.meta.title).toBe('La mobilità dolce');
    expect(stored.chapters[0].title).toBe('Premessa metodologica');
    expect(await page.title()).toBe('La mobilità dolce — Velmar');

    // A fresh page opens the downloaded file through the file picker.
    const second = await ui.open();
    const choosing = second.page.waitForEvent('filechooser');
    await second.page.getByRole('button', { name: /Apri una tesi/ }).click();
    await (await choosing).setFiles(saved);
    await second.page.locator('.chapter-title-field').waitFor();
    expect(await second.page.locator('.chapter-title-field').inputValue()).toBe('Premessa metodologica');
    expect(await second.page.locator('.side-title strong').textContent()).toBe('La mobilità dolce');
    expect([...problems, ...second.problems]).toEqual([]);
  });

  it('offers to resume the safety copy after a reload', async () => {
    const { page } = await ui.open();
    await startThesis(page, 'Tesi da riprendere');
    await page.locator('.chapter-title-field').fill('Capitolo scritto prima del riavvio');
    await page.waitForTimeout(2600); // the safety copy is written 2 s after the last change
    page.once('dialog', (dialog) => void dialog.accept());
    await page.reload();
    const resume = page.getByRole('button', { name: /Riprendi «Tesi da riprendere»/ });
    await resume.waitFor();
    await resume.click();
    expect(await page.locator('.chapter-title-field').inputValue()).toBe('Capitolo scritto prima del riavvio');
  });

  it('refuses a file that is not a thesis and keeps the open one', async () => {
    const bad = join(scratch, 'rotto.velmar');
    writeFileSync(bad, '{"format": "qualcos’altro", "chapters": [');
    const { page } = await ui.open();
    await startThesis(page, 'Tesi aperta');
    const choosing = page.waitForEvent('filechooser');
    // If the open thesis counts as changed, the program asks first: go ahead.
    page.once('dialog', (dialog) => void dialog.accept());
    await page.keyboard.press('Control+o');
    await (await choosing).setFiles(bad);
    await page.getByRole('status').filter({ hasText: 'Impossibile aprire il file: Il file non è una tesi Velmar valida.' }).waitFor();
    expect(await page.locator('.side-title strong').textContent()).toBe('Tesi aperta');
  });

  it("shows the text of another thesis that shares the open one's chapter ids, and keeps unstored typing out of it", async () => {
    const paragraph = (words: string) => ({ type: 'paragraph', attrs: { id: 'p1' }, content: [{ type: 'text', text: words }] });
    const thesisWith = (title: string, words: string) =>
      JSON.stringify({
        format: 'velmar',
        meta: { title },
        chapters: [{ id: 'c1', title: 'Uno', content: { type: 'doc', content: [paragraph(words)] } }],
      });
    const first = join(scratch, 'prima.velmar');
    const copy = join(scratch, 'copia.velmar');
    writeFileSync(first, thesisWith('Prima versione', 'Testo della prima versione.'));
    writeFileSync(copy, thesisWith('Seconda versione', 'Testo della copia.'));
    const { page, problems } = await ui.open();
    const choosing = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Apri una tesi/ }).click();
    await (await choosing).setFiles(first);
    await page.locator('.thesis-body').getByText('Testo della prima versione.').waitFor();
    // Typing, then opening the copy at once, before the editor stores what was typed.
    await page.locator('.thesis-body').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' Aggiunta');
    const again = page.waitForEvent('filechooser');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.keyboard.press('Control+o');
    await (await again).setFiles(copy);
    await page.locator('.side-title strong').getByText('Seconda versione').waitFor();
    await page.waitForTimeout(600);
    expect(await page.locator('.thesis-body').textContent()).toContain('Testo della copia.');
    expect(await page.locator('.thesis-body').textContent()).not.toContain('Aggiunta');
    expect(await page.locator('.thesis-body').textContent()).not.toContain('prima versione');
    expect(problems).toEqual([]);
  });
});
