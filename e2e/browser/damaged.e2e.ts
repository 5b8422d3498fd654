// Damaged and hostile thesis files opened in a plain browser: the window stays usable,
// opening changes nothing, and the unlock dialog stays with the user while a key is derived.
import { createCipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'velmar-damaged-'));

async function openFile(page: Page, path: string): Promise<void> {
  const choosing = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: /Apri una tesi/ }).click();
  await (await choosing).setFiles(path);
}

function seal(key: Buffer, data: Buffer): { iv: string; data: string } {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', key, iv);
  const body = Buffer.concat([cipher.update(data), cipher.final(), cipher.getAuthTag()]);
  return { iv: iv.toString('base64'), data: body.toString('base64') };
}

function wrap(key: Buffer, secret: string, iter: number) {
  const salt = randomBytes(16);
  const sealed = seal(pbkdf2Sync(Buffer.from(secret, 'utf8'), salt, iter, 32, 'sha256'), key);
  return { salt: salt.toString('base64'), iv: sealed.iv, wrap: sealed.data };
}

describe('damaged thesis files', () => {
  it('opens a file of wrong shapes repaired, without an error panel, and does not count it as changed', async () => {
    const damaged = {
      format: 'velmar',
      meta: { title: 42 },
      layout: { headerLeft: { x: 1 }, footerCenter: null },
      notes: [null, 3],
      images: [null, 7],
      attachments: [null],
      sources: [null, 'x'],
      transcripts: [null],
      chapters: [
        {
          id: 'c1',
          title: 'Capitolo danneggiato',
          // Blocks without ids: the editor used to add them and mark the thesis changed.
          content: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 5 }] }, { type: 'paragraph' }] },
        },
      ],
    };
    const file = join(scratch, 'danneggiata.velmar');
    writeFileSync(file, `\uFEFF${JSON.stringify(damaged)}`);
    const { page, problems } = await ui.open();
    await openFile(page, file);
    await page.locator('.chapter-title-field').waitFor();
    expect(await page.locator('.side-title strong').textContent()).toBe('42');
    expect(await page.locator('.chapter-title-field').inputValue()).toBe('Capitolo danneggiato');
    expect(await page.locator('.thesis-body').textContent()).toContain('5');
    // Past the 2-second write-back a changed thesis would have left its safety copy.
    await page.waitForTimeout(2600);
    expect(await page.evaluate(() => localStorage.getItem('velmar.autosave'))).toBeNull();
    expect(await page.locator('.error-panel').count()).toBe(0);
    expect(problems).toEqual([]);
  });

  it('adds the ids a file lacks without counting the thesis as changed', async () => {
    const file = join(scratch, 'senza-id.velmar');
    const paragraph = (words: string) => ({ type: 'paragraph', content: [{ type: 'text', text: words }] });
    writeFileSync(
      file,
      JSON.stringify({
        format: 'velmar',
        meta: { title: 'Tesi senza id' },
        chapters: [{ id: 'c1', title: 'Uno', content: { type: 'doc', content: [paragraph('Primo.'), paragraph('Secondo.')] } }],
      }),
    );
    const { page } = await ui.open();
    await openFile(page, file);
    await page.locator('.chapter-title-field').waitFor();
    await page.waitForTimeout(2600);
    expect(await page.evaluate(() => localStorage.getItem('velmar.autosave'))).toBeNull();
    // Nothing unsaved: opening another file does not ask first.
    let asked = false;
    page.once('dialog', (dialog) => {
      asked = true;
      void dialog.dismiss();
    });
    const choosing = page.waitForEvent('filechooser', { timeout: 5000 }).catch(() => null);
    await page.keyboard.press('Control+o');
    expect(await choosing).not.toBeNull();
    expect(asked).toBe(false);
  });

  it('refuses an envelope of another version without asking for a password', async () => {
    const file = join(scratch, 'versione.velmar');
    const slot = { salt: 'AAAA', iv: 'AAAA', wrap: 'AAAA' };
    writeFileSync(
      file,
      JSON.stringify({
        velmar: 'encrypted',
        v: 2,
        cipher: 'AES-GCM-256',
        kdf: 'PBKDF2-SHA256',
        iter: 310000,
        doc: { iv: 'AAAA', data: 'AAAA' },
        pw: slot,
        rk: slot,
      }),
    );
    const { page } = await ui.open();
    await openFile(page, file);
    await page.getByRole('status').filter({ hasText: 'Impossibile aprire il file: Il file non è una tesi Velmar valida.' }).waitFor();
    expect(await page.getByText('Tesi protetta').count()).toBe(0);
  });

  it('keeps the unlock dialog open and busy while the key is derived; an empty code is a wrong code', async () => {
    // Many more iterations than the program writes, still under the cap: a derivation takes a moment.
    const iter = 3_000_000;
    const key = randomBytes(32);
    const plain = JSON.stringify({ format: 'velmar', meta: { title: 'Tesi cifrata' }, chapters: [{ id: 'c1', title: 'Uno' }] });
    const envelope = {
      velmar: 'encrypted',
      v: 1,
      cipher: 'AES-GCM-256',
      kdf: 'PBKDF2-SHA256',
      iter,
      doc: seal(key, Buffer.from(plain, 'utf8')),
      pw: wrap(key, 'password1', iter),
      rk: wrap(key, 'ABCDEFGHJK', iter),
    };
    const file = join(scratch, 'cifrata.velmar');
    writeFileSync(file, JSON.stringify(envelope));
    const { page, problems } = await ui.open();
    await openFile(page, file);

    const dialog = page.getByRole('dialog');
    await dialog.getByText('Tesi protetta').waitFor();
    await page.getByText('Ho dimenticato la password → usa il codice di recupero').click();
    await page.getByPlaceholder('XXXXX-XXXXX-…').fill('- - -');
    await dialog.getByRole('button', { name: 'Apri', exact: true }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Codice di recupero non corretto.' }).waitFor();

    // Asked again, the dialog stays with the recovery code that was tried.
    expect(await page.getByPlaceholder('XXXXX-XXXXX-…').inputValue()).toBe('');
    await page.getByText('← Usa la password').click();
    await page.getByLabel('Password della tesi').fill('sbagliata');
    await dialog.getByRole('button', { name: 'Apri', exact: true }).click();
    // While the key is derived the dialog stays, saying so.
    await dialog.getByRole('status').filter({ hasText: 'Verifica in corso…' }).waitFor();
    await dialog.getByRole('alert').filter({ hasText: 'Password non corretta.' }).waitFor();

    await page.getByLabel('Password della tesi').fill('password1');
    await dialog.getByRole('button', { name: 'Apri', exact: true }).click();
    await page.locator('.chapter-title-field').waitFor();
    expect(await page.locator('.side-title strong').textContent()).toBe('Tesi cifrata');
    expect(problems).toEqual([]);
  });
});
