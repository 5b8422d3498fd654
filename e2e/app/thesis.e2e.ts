// A thesis in the real app, driven through its own screens with real key presses and
// clicks: save through the native save dialog, reopen, safety copy, resume after a
// restart, the close question, files handed over by a second launch and a protected file.
import { createDecipheriv, pbkdf2Sync } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { AppSession, makeFolders, runApp, waitFor } from './harness';
import { button, click, css, dialogText, Keys, type, waitForNoText, waitForText } from './page';

const title = 'La mobilità dolce nelle città';
const folders = makeFolders();
const autosavePath = join(folders.dataHome, 'app.velmar.desktop', 'autosave.velmar');
const firstFile = join(folders.work, 'mobilita.velmar');
const copyFile = join(folders.work, 'copia.velmar');
const handedFile = join(folders.work, 'consegnata.velmar');
const otherHanded = join(folders.work, 'ignorata.velmar');
const password = 'correct horse ✓ 2025';

const readIfThere = (path: string) => (existsSync(path) ? readFileSync(path, 'utf8') : '');
const waitForFile = (path: string, text: string) =>
  waitFor(`${text} in ${path}`, async () => (readIfThere(path).includes(text) ? readIfThere(path) : undefined), 15_000);

async function typeInEditor(app: AppSession, text: string): Promise<void> {
  const editor = await css(app, '.ProseMirror');
  await app.driver.click(editor);
  await app.driver.sendKeys(editor, text);
}

async function sideTitle(app: AppSession): Promise<string> {
  return waitFor(
    'the open thesis',
    () =>
      app
        .execute<string | null>(`const e = document.querySelector('.side-title strong'); return e ? e.textContent : null;`)
        .then((v) => v ?? undefined),
    15_000,
  );
}

/** Opens an envelope of a protected thesis with Node's own crypto, independently of the app. */
function openEnvelope(text: string, secret: string, which: 'pw' | 'rk'): string {
  const envelope = JSON.parse(text);
  const gcm = (key: Buffer, iv: string, data: string) => {
    const bytes = Buffer.from(data, 'base64');
    const decipher = createDecipheriv('aes-256-gcm', key, Buffer.from(iv, 'base64'));
    decipher.setAuthTag(bytes.subarray(bytes.length - 16));
    return Buffer.concat([decipher.update(bytes.subarray(0, bytes.length - 16)), decipher.final()]);
  };
  const wrapped = envelope[which];
  const kek = pbkdf2Sync(Buffer.from(secret.normalize('NFKC'), 'utf8'), Buffer.from(wrapped.salt, 'base64'), envelope.iter, 32, 'sha256');
  const contentKey = gcm(kek, wrapped.iv, wrapped.wrap);
  return gcm(contentKey, envelope.doc.iv, envelope.doc.data).toString('utf8');
}

/** A saved thesis without the parts that the writing-time sampler may touch at any moment. */
function comparable(text: string): Record<string, unknown> {
  const { stats: _stats, updatedAt: _updatedAt, ...rest } = JSON.parse(text);
  return rest;
}

describe('a thesis in the app', () => {
  let app: AppSession | undefined;
  afterAll(async () => {
    await app?.close();
    app?.removeFolders();
  });

  it('saves through the native dialog, writes back and keeps a safety copy, reopens identical', async () => {
    app = await AppSession.start({ folders });
    await waitForText(app, 'Inizia a scrivere');
    await type(app, 'Titolo', title);
    await click(app, 'Inizia a scrivere');
    await typeInEditor(app, 'Testo scritto prima del primo salvataggio, città e perché.');

    // The safety copy comes 2 s after the change, for a thesis that has no file yet.
    const safety = JSON.parse(await waitForFile(autosavePath, 'prima del primo salvataggio'));
    expect(safety.format).toBe('velmar');
    expect(safety.meta.title).toBe(title);

    await app.invoke('test_dialog_answer', { answer: firstFile });
    await app.driver.pressChord(Keys.control, 's');
    await waitForText(app, 'Tesi salvata');
    const saved = readFileSync(firstFile, 'utf8');
    const thesis = JSON.parse(saved);
    expect(Object.keys(thesis)[0]).toBe('format');
    expect(thesis.format).toBe('velmar');
    expect(thesis.meta.title).toBe(title);
    expect(JSON.stringify(thesis.chapters[0].content)).toContain('Testo scritto prima del primo salvataggio, città e perché.');
    expect(await app.driver.title()).toBe(`${title} — Velmar`);

    // A change is written back to the file and to the safety copy, with no dialog.
    await typeInEditor(app, ' Seconda frase.');
    await waitForFile(firstFile, 'Seconda frase.');
    await waitForFile(autosavePath, 'Seconda frase.');
    await waitFor('the thesis marked saved', async () => ((await app!.driver.title()) === `${title} — Velmar` ? true : undefined), 10_000);

    // Open it again through the open dialog and save a copy: the two files hold the same thesis.
    await app.invoke('test_dialog_answer', { answer: firstFile });
    await app.driver.pressChord(Keys.control, 'o');
    await waitForText(app, 'Seconda frase.');
    await app.invoke('test_dialog_answer', { answer: copyFile });
    await app.driver.pressChord(Keys.control, Keys.shift, 's');
    await waitFor('the copy', async () => (existsSync(copyFile) ? true : undefined), 10_000);
    expect(comparable(readFileSync(copyFile, 'utf8'))).toEqual(comparable(readFileSync(firstFile, 'utf8')));
  });

  it('asks before closing with unsaved changes: Annulla stays, Non salvare exits with 0', async () => {
    const session = app!;
    await typeInEditor(session, ' Una frase mai salvata.');
    await session.invoke('automation_close_window');
    await waitForText(session, 'Salvare le modifiche?');
    const question = await dialogText(session);
    expect(question).toContain(`La tesi «${title}» ha modifiche non salvate.`);
    expect(question).toContain('Se chiudi senza salvare, le ultime modifiche restano solo nella copia di sicurezza automatica.');
    await click(session, 'Annulla', true);
    await waitForNoText(session, 'Salvare le modifiche?');
    await new Promise((r) => setTimeout(r, 500));
    expect(session.exitCode()).toBeNull();

    await typeInEditor(session, ' Ancora una.');
    await session.invoke('automation_close_window');
    await waitForText(session, 'Salvare le modifiche?');
    // The app may end before WebDriver has answered the click.
    await session.driver.click(await button(session, 'Non salvare', true)).catch(() => {});
    expect(await session.waitForExit()).toBe(0);
    await session.close();
    app = undefined;
  });

  it('offers the safety copy after a restart and opens the last of the files a second launch hands over', async () => {
    app = await AppSession.start({ folders });
    await waitForText(app, `Riprendi «${title}»`);
    expect(await app.execute<string>('return document.body.innerText')).toContain(copyFile);
    await click(app, new RegExp(`^Riprendi «${title}»`));
    await waitForText(app, 'Seconda frase.');
    expect(await sideTitle(app)).toBe(title);

    for (const [path, name] of [
      [otherHanded, 'Tesi da non aprire'],
      [handedFile, 'Tesi consegnata dal sistema'],
    ]) {
      const other = JSON.parse(readFileSync(copyFile, 'utf8'));
      other.meta.title = name;
      writeFileSync(path, JSON.stringify(other));
    }
    const second = await runApp([otherHanded, handedFile], folders);
    expect(second.code).toBe(0);
    await waitFor(
      'the handed-over thesis',
      async () => ((await sideTitle(app!)) === 'Tesi consegnata dal sistema' ? true : undefined),
      15_000,
    );
  });

  it('protects the thesis with a password, writes an envelope that Node opens, and asks for the password to reopen it', async () => {
    const session = app!;
    await session.driver.pressChord(Keys.control, ',');
    await click(session, 'Proteggi con una password');
    await waitForText(session, 'Proteggi la tesi con una password');
    await type(session, 'Password', password);
    await type(session, 'Ripeti la password', password);
    await type(session, 'Promemoria', 'la solita frase');
    await session.driver.click(await css(session, 'label.velmar-check'));
    await click(session, 'Proteggi la tesi', true);
    const shown = await waitForText(session, 'La tesi è ora protetta con la password.', 30_000);
    const code = /[A-Z0-9]{5}(?:-[A-Z0-9]{5}){5}-[A-Z0-9]{2}/.exec(shown)?.[0];
    expect(code).toBeDefined();
    await click(session, 'Fatto, l’ho salvato', true);

    const text = readFileSync(handedFile, 'utf8');
    const envelope = JSON.parse(text);
    expect(Object.keys(envelope)).toEqual(['velmar', 'v', 'cipher', 'kdf', 'iter', 'doc', 'pw', 'rk', 'hint']);
    expect(envelope).toMatchObject({
      velmar: 'encrypted',
      v: 1,
      cipher: 'AES-GCM-256',
      kdf: 'PBKDF2-SHA256',
      iter: 310000,
      hint: 'la solita frase',
    });
    expect(text).not.toContain('Tesi consegnata dal sistema');
    for (const plain of [openEnvelope(text, password, 'pw'), openEnvelope(text, code!.replace(/-/g, ''), 'rk')]) {
      const inside = JSON.parse(plain);
      expect(Object.keys(inside)[0]).toBe('format');
      expect(inside.meta.title).toBe('Tesi consegnata dal sistema');
    }

    // Reopening asks for the password; a wrong one is refused and asked again.
    await session.driver.pressChord('\uE00C'); // Escape closes the settings dialog
    await session.invoke('test_dialog_answer', { answer: handedFile });
    await session.driver.pressChord(Keys.control, 'o');
    await waitForText(session, 'Questa tesi è cifrata. Inserisci la password per aprirla.');
    expect(await dialogText(session)).toContain('Promemoria: la solita frase');
    await type(session, 'Password della tesi', 'password sbagliata');
    await click(session, 'Apri', true);
    await waitForText(session, 'Password non corretta.', 30_000);
    await type(session, 'Password della tesi', password);
    await click(session, 'Apri', true);
    await waitForNoText(session, 'Tesi protetta', 30_000);
    expect(await sideTitle(session)).toBe('Tesi consegnata dal sistema');

    // Nothing unsaved: the window closes without a question, maybe before the call answers.
    await session.invoke('automation_close_window').catch(() => {});
    expect(await session.waitForExit()).toBe(0);
  });
});
