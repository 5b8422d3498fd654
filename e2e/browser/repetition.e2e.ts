// Repetition highlights while writing in real Chromium: they appear after a pause in typing,
// follow the text, open their popover and go away for a key the user no longer wants marked.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { repoDir, useUiBrowser } from './harness';

const ui = useUiBrowser();

describe('repetition highlights', () => {
  it('mark a word used twice in a few words, and stop for it on request', async () => {
    const { page, problems } = await ui.open();
    await page.getByLabel('Titolo', { exact: true }).fill('Tesi di prova');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('.ProseMirror').click();
    await page.keyboard.type('Questa analisi dei dati precede ogni conclusione. Una buona analisi richiede tempo e metodo.');

    const words = page.locator('.ProseMirror .repeat-word');
    await expect.poll(() => words.allTextContents(), { timeout: 8000 }).toEqual(['analisi', 'analisi']);

    // Typing before the marks moves them with the text until the next scan.
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('Premessa. ');
    expect(await words.allTextContents()).toEqual(['analisi', 'analisi']);

    await words.nth(1).click();
    const popover = page.getByRole('dialog', { name: 'Ripetizione' });
    await popover.waitFor();
    expect(await popover.locator('.proof-message').textContent()).toBe('«analisi» ripetuta 2 volte');
    await expect.poll(() => popover.locator('.repeat-none').textContent()).toContain('Nessun sinonimo nei dizionari.');
    const shots = resolve(repoDir, 'build/screenshots');
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, 'repetition-popover.png'), clip: { x: 300, y: 0, width: 900, height: 500 } });
    const box = (await popover.boundingBox())!;
    expect(box.x + box.width).toBeLessThanOrEqual(page.viewportSize()!.width);

    await page.keyboard.press('Escape');
    await expect.poll(() => popover.count()).toBe(0);
    await words.first().click();
    await popover.getByRole('button', { name: 'Non evidenziare più' }).click();
    await expect.poll(() => words.count(), { timeout: 3000 }).toBe(0);
    expect(problems).toEqual([]);
  });
});
