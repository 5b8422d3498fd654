// File commands and the application-data store through the real bridge of the real app:
// what lands on disk is read back with Node, never with the app itself.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeFolders, type AppFolders } from './harness';
import { waitForText } from './page';

const appData = (folders: AppFolders) => join(folders.dataHome, 'app.velmar.desktop');
const strays = (dir: string) => readdirSync(dir).filter((name) => name.endsWith('.tmp-velmar'));

// A settings text as the web UI writes it, with credentials in it.
const settingsText = JSON.stringify({
  theme: 'dark',
  anthropicApiKey: 'sk-ant-api03-SEGRETISSIMA-chiave-di-prova-0123456789',
  googleRefreshToken: '1//04-token-di-aggiornamento-àèì',
  note: 'riga uno\r\nriga due ✓',
});

describe('file and store commands in the app', () => {
  const folders = makeFolders();
  let app: AppSession;
  beforeAll(async () => {
    app = await AppSession.start({ folders });
  });
  afterAll(async () => {
    await app?.close();
    app?.removeFolders();
  });

  it('starts with nothing stored; reading settings creates no folder, the safety copy commands do', async () => {
    // The welcome screen looks for a safety copy at start, which may already have made the
    // (empty) folder: start again from none.
    await waitForText(app, 'Inizia a scrivere');
    await new Promise((r) => setTimeout(r, 300));
    if (existsSync(appData(folders))) expect(readdirSync(appData(folders))).toEqual([]);
    rmSync(appData(folders), { recursive: true, force: true });
    expect(await app.invoke('settings_read')).toBeNull();
    expect(existsSync(appData(folders))).toBe(false);
    expect(await app.invoke('autosave_read')).toBeNull();
    expect(readdirSync(appData(folders))).toEqual([]);

    rmSync(appData(folders), { recursive: true });
    await app.invoke('autosave_write', { contents: '{"format":"velmar"}' });
    expect(readFileSync(join(appData(folders), 'autosave.velmar'), 'utf8')).toBe('{"format":"velmar"}');
    expect(await app.invoke('autosave_read')).toBe('{"format":"velmar"}');
    expect(strays(appData(folders))).toEqual([]);
  });

  it('writes text as UTF-8 atomically, replaces an older file and reads it back unchanged', async () => {
    const path = join(folders.work, 'Tesi.velmar');
    writeFileSync(path, 'contenuto precedente, più lungo del nuovo '.repeat(100));
    const text = 'Città, perché, naïve — “virgolette” 𝔘 😀👩‍🎓\r\nseconda riga\ttab\u0000nul\r\n';
    expect(await app.invoke('write_text_file', { path, contents: text })).toBeNull();
    expect(readFileSync(path)).toEqual(Buffer.from(text, 'utf8'));
    expect(await app.invoke('read_text_file', { path })).toBe(text);
    expect(strays(folders.work)).toEqual([]);
  });

  it('round-trips every byte value through the binary commands', async () => {
    const all = Buffer.from(Array.from({ length: 512 }, (_, i) => i % 256));
    const path = join(folders.work, 'tutti.bin');
    await app.invoke('write_binary_file', { path, base64: all.toString('base64') });
    expect(readFileSync(path)).toEqual(all);

    const reversed = Buffer.from(all).reverse();
    const outside = join(folders.work, 'scritto-da-node.bin');
    writeFileSync(outside, reversed);
    expect(await app.invoke('read_binary_file', { path: outside })).toBe(reversed.toString('base64'));
    writeFileSync(join(folders.work, 'vuoto.bin'), '');
    expect(await app.invoke('read_binary_file', { path: join(folders.work, 'vuoto.bin') })).toBe('');
  });

  it('refuses invalid Base64 and leaves neither the file nor a temporary file', async () => {
    const dir = join(folders.work, 'base64');
    mkdirSync(dir);
    for (const base64 of ['QUJD!', 'QUJ', 'QQ=', '====', 'QUJDRA==QQ==', 'QU JD']) {
      await expect(app.invoke('write_binary_file', { path: join(dir, 'rotto.pdf'), base64 })).rejects.toThrow();
    }
    expect(readdirSync(dir)).toEqual([]);
  });

  it('fails reads with the system or decoding error text', async () => {
    const latin1 = join(folders.work, 'latin1.txt');
    writeFileSync(latin1, Buffer.from([0x63, 0x69, 0x74, 0xe0, 0x0a]));
    const cases: Array<[string, Record<string, unknown>, RegExp]> = [
      ['read_text_file', { path: latin1 }, /UTF-8|utf-8|utf8/i],
      ['read_text_file', { path: join(folders.work, 'manca.txt') }, /No such file/],
      ['read_text_file', { path: folders.work }, /directory/i],
      ['read_binary_file', { path: join(folders.work, 'manca.bin') }, /No such file/],
      ['file_size', { path: join(folders.work, 'manca.bin') }, /No such file/],
      ['write_text_file', { path: join(folders.work, 'nessuna-cartella', 'x.txt'), contents: 'x' }, /No such file/],
      ['read_text_file', {}, /`path`.*`read_text_file`/],
    ];
    for (const [cmd, args, message] of cases) {
      await expect(app.invoke(cmd, args), `${cmd} ${JSON.stringify(args)}`).rejects.toThrow(message);
    }
  });

  it('writes several files into a folder with safe names and stops at the first bad entry', async () => {
    const dir = join(folders.work, 'esportazione');
    mkdirSync(dir);
    const b64 = (text: string) => Buffer.from(text).toString('base64');
    const written = await app.invoke<string[]>('write_files_in_dir', {
      dir,
      files: [
        ['a:b?.txt', b64('uno')],
        ['capitolo/1\\"<x>|*.md', b64('due')],
        ['Perché è così.txt', b64('tre')],
      ],
    });
    expect(written).toEqual([join(dir, 'a-b-.txt'), join(dir, 'capitolo-1---x---.md'), join(dir, 'Perché è così.txt')]);
    expect(readFileSync(join(dir, 'a-b-.txt'), 'utf8')).toBe('uno');
    expect(readFileSync(join(dir, 'capitolo-1---x---.md'), 'utf8')).toBe('due');
    expect(readFileSync(join(dir, 'Perché è così.txt'), 'utf8')).toBe('tre');

    const partial = join(folders.work, 'parziale');
    mkdirSync(partial);
    await expect(
      app.invoke('write_files_in_dir', {
        dir: partial,
        files: [
          ['primo.txt', b64('1')],
          ['secondo.txt', '***'],
          ['terzo.txt', b64('3')],
        ],
      }),
    ).rejects.toThrow();
    expect(readdirSync(partial)).toEqual(['primo.txt']);

    // The folder itself is never created.
    await expect(app.invoke('write_files_in_dir', { dir: join(folders.work, 'non-esiste'), files: [['x.txt', b64('x')]] })).rejects.toThrow(
      /No such file/,
    );
    expect(existsSync(join(folders.work, 'non-esiste'))).toBe(false);
  });

  it('answers paths_exist, file_size, copy_file and make_dirs as the disk says', async () => {
    const file = join(folders.work, 'dimensione.bin');
    writeFileSync(file, Buffer.alloc(12345, 7));
    expect(await app.invoke('paths_exist', { paths: ['/', file, join(folders.work, 'manca'), folders.work, ''] })).toEqual([
      false,
      true,
      false,
      false,
      false,
    ]);
    expect(await app.invoke('paths_exist', { paths: [] })).toEqual([]);
    expect(await app.invoke('file_size', { path: file })).toBe(12345);

    const copy = join(folders.work, 'nuova', 'cartella', 'copia.bin');
    expect(await app.invoke('copy_file', { from: file, to: copy })).toBeNull();
    expect(readFileSync(copy)).toEqual(readFileSync(file));
    writeFileSync(join(folders.work, 'piccolo.bin'), 'ab');
    await app.invoke('copy_file', { from: join(folders.work, 'piccolo.bin'), to: copy });
    expect(readFileSync(copy, 'utf8')).toBe('ab');
    await expect(app.invoke('copy_file', { from: join(folders.work, 'manca'), to: join(folders.work, 'x') })).rejects.toThrow(
      /No such file/,
    );

    expect(await app.invoke('make_dirs', { path: join(folders.work, 'p', 'q', 'r') })).toBeNull();
    expect(await app.invoke('make_dirs', { path: join(folders.work, 'p', 'q', 'r') })).toBeNull();
    expect(existsSync(join(folders.work, 'p', 'q', 'r'))).toBe(true);
  });

  it('keeps dictionaries by identifier and refuses bad identifiers before touching the disk', async () => {
    const dictionaries = join(appData(folders), 'dictionaries');
    const bad = ['a'.repeat(65), '', 'it.IT', '../settings', 'it/IT', 'it IT', 'città', 'x\u0000'];
    for (const id of bad) {
      for (const [cmd, args] of [
        ['dict_write', { id, contents: 'x' }],
        ['dict_read', { id }],
        ['dict_delete', { id }],
      ] as const) {
        await expect(app.invoke(cmd, args), `${cmd} ${JSON.stringify(id)}`).rejects.toThrow('identificativo non valido');
      }
    }
    expect(existsSync(dictionaries)).toBe(false);

    const id = `it-IT_custom${'x'.repeat(52)}`; // 64 characters
    expect(await app.invoke('dict_read', { id })).toBeNull();
    expect(await app.invoke('dict_delete', { id })).toBeNull();
    await app.invoke('dict_write', { id, contents: '{"parole":["però"]}' });
    expect(readFileSync(join(dictionaries, `${id}.json`), 'utf8')).toBe('{"parole":["però"]}');
    expect(await app.invoke('dict_read', { id })).toBe('{"parole":["però"]}');
    await app.invoke('dict_delete', { id });
    expect(readdirSync(dictionaries)).toEqual([]);
  });

  it('keeps settings sealed on disk and answers the exact text', async () => {
    expect(await app.invoke('settings_write', { contents: settingsText })).toBeNull();
    const stored = readFileSync(join(appData(folders), 'settings.json'));
    for (const secret of ['SEGRETISSIMA', 'token-di-aggiornamento', '"theme"', 'riga uno']) {
      expect(stored.includes(secret), secret).toBe(false);
    }
    expect(stored.toString('latin1').trimStart().startsWith('{')).toBe(false);
    expect(await app.invoke('settings_read')).toBe(settingsText);
    expect(strays(appData(folders))).toEqual([]);
  });

  it('reads the sealed settings after a restart, reads plain JSON as it is and seals it at the next write', async () => {
    await app.close();
    app = await AppSession.start({ folders });
    expect(await app.invoke('settings_read')).toBe(settingsText);

    const settingsFile = join(appData(folders), 'settings.json');
    const plain = '  \n{"theme":"light","apiKey":"in-chiaro-da-una-versione-vecchia"}';
    writeFileSync(settingsFile, plain);
    expect(await app.invoke('settings_read')).toBe(plain);
    await app.invoke('settings_write', { contents: plain });
    expect(readFileSync(settingsFile).includes('in-chiaro-da-una-versione-vecchia')).toBe(false);
    expect(await app.invoke('settings_read')).toBe(plain);

    // A sealed file that does not open fails with a clear text and no crash.
    const sealed = readFileSync(settingsFile);
    const damaged = Buffer.from(sealed);
    damaged[damaged.length - 3] ^= 0x5a;
    writeFileSync(settingsFile, damaged);
    await expect(app.invoke('settings_read')).rejects.toThrow(/settings/);
    expect(app.exitCode()).toBeNull();
  });
});
