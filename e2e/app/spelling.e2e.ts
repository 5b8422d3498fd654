// Spelling in the real app, offline: the computer's Italian Hunspell dictionary is loaded in
// the speller worker (started from the app's own scheme, under its content policy), the
// misspelt word of a chapter gets its mark, and the compiled copy the worker hands back is
// stored for the next start.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { AppSession, makeFolders, waitFor } from './harness';
import { click, css, type, waitForText } from './page';

const folders = makeFolders();
const dictionaries = join(folders.dataHome, 'app.velmar.desktop', 'dictionaries');

function storedCopy(): string | undefined {
  if (!existsSync(dictionaries)) return undefined;
  const name = readdirSync(dictionaries).find((file) => file.startsWith('system-it_IT'));
  return name ? readFileSync(join(dictionaries, name), 'utf8') : undefined;
}

describe('spelling in the app', () => {
  let app: AppSession | undefined;
  afterAll(async () => {
    await app?.close();
    app?.removeFolders();
  });

  it('marks a misspelt word with the system dictionary loaded in the worker', async () => {
    expect(existsSync('/usr/share/hunspell/it_IT.dic'), 'hunspell-it is installed').toBe(true);
    // Checking with the dictionaries only, so that no network answer can stand in for them.
    app = await AppSession.start({ folders });
    await app.invoke('settings_write', { contents: JSON.stringify({ spellcheck: 'dictionaries' }) });
    await app.close();
    app = await AppSession.start({ folders });

    await waitForText(app, 'Inizia a scrivere');
    await type(app, 'Titolo', 'La mobilità');
    await click(app, 'Inizia a scrivere');
    const editor = await css(app, '.ProseMirror');
    await app.driver.click(editor);
    await app.driver.sendKeys(editor, 'La casa dell’università è bella, ma la machina si è rotta.');

    const marked = await waitFor(
      'the spelling mark',
      async () => {
        const words = await app!.execute<string[]>(
          `return [...document.querySelectorAll('.ProseMirror .proof-spelling')].map((e) => e.textContent);`,
        );
        return words.length > 0 ? words : undefined;
      },
      90_000,
    );
    expect(marked).toEqual(['machina']);
    expect(await app.execute<string>(`return document.querySelector('.proof-spelling').title;`)).toBe('Parola non trovata');
    const copy = await waitFor('the stored compiled copy', async () => storedCopy(), 15_000);
    expect(JSON.parse(copy)).toMatchObject({ compiled: { version: expect.any(Number) } });
  });
});
