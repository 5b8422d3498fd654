// Thesis-sized writes and reads through the page's bridge, the settings round trip and
// sealing a thesis in the real webview, beside the system's own tools.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession } from '../e2e/app/harness';
import { serializeThesis } from '../ui/storage/fileformat';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

let app: AppSession;
const figures: Figure[] = [];
let source: string;
let size: number;

beforeAll(async () => {
  app = await AppSession.start();
  // About 30 MB of thesis file.
  const text = serializeThesis(generateThesis(1.04));
  size = Buffer.byteLength(text);
  source = join(app.folders.work, 'sorgente.velmar');
  writeFileSync(source, text);
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
  printFigures('files and settings (app)', figures);
});

function timeCommand(runs: number, command: string, ...args: string[]): number {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    const done = spawnSync(command, args);
    if (done.status !== 0) throw new Error(`${command} failed: ${done.stderr}`);
    samples.push(performance.now() - start);
  }
  return median(samples);
}

it('measures an atomic 30 MB thesis write and its read back from the page', async () => {
  const target = join(app.folders.work, 'Tesi.velmar');
  const result = await app.executeAsync<{ write: number[]; read: number[] } | { error: string }>(
    `const [source, target, done] = arguments;
     const invoke = window.velmarAutomation.invoke;
     (async () => {
       const text = await invoke('read_text_file', { path: source });
       await invoke('write_text_file', { path: target, contents: text });
       const write = [], read = [];
       for (let i = 0; i < 5; i++) {
         let t = performance.now();
         await invoke('write_text_file', { path: target, contents: text });
         write.push(performance.now() - t);
         t = performance.now();
         const back = await invoke('read_text_file', { path: target });
         read.push(performance.now() - t);
         if (back.length !== text.length) throw new Error('the thesis changed');
       }
       return { write, read };
     })().then(done, (e) => done({ error: String(e) }));`,
    source,
    target,
  );
  if ('error' in result) throw new Error(result.error);
  const copy = join(app.folders.work, 'copia.velmar');
  const cp = timeCommand(5, 'cp', source, copy);
  const cpSync = timeCommand(5, 'sh', '-c', `cp "$0" "$1" && sync "$1"`, source, copy);
  const cat = timeCommand(5, 'sh', '-c', 'cat "$0" > /dev/null', target);
  const mb = (size / 1e6).toFixed(1);
  figures.push(
    {
      name: `write_text_file of a ${mb} MB thesis from the page (atomic, synced)`,
      value: median(result.write),
      unit: 'ms',
      floor: { name: 'cp + sync of the file', value: cpSync },
      goal: '≤ 3× cp + sync',
    },
    {
      name: `write_text_file of a ${mb} MB thesis from the page, beside plain cp`,
      value: median(result.write),
      unit: 'ms',
      floor: { name: 'cp of the file', value: cp },
    },
    {
      name: `read_text_file of the ${mb} MB thesis into the page`,
      value: median(result.read),
      unit: 'ms',
      floor: { name: 'cat of the file', value: cat },
      goal: '≤ 3× cat',
    },
  );
});

it('measures the settings round trip', async () => {
  const result = await app.executeAsync<{ settings: number; dict: number }>(
    `const done = arguments[arguments.length - 1];
     const invoke = window.velmarAutomation.invoke;
     const contents = JSON.stringify({ theme: 'dark', anthropicApiKey: 'sk-ant-' + 'x'.repeat(90), language: 'it', goals: { daily: 500 } });
     const rounds = async (count, write, read) => {
       for (let i = 0; i < 10; i++) { await write(); await read(); }
       const start = performance.now();
       for (let i = 0; i < count; i++) { await write(); if ((await read()) !== contents) throw new Error('changed'); }
       return (performance.now() - start) / count;
     };
     (async () => ({
       settings: await rounds(300, () => invoke('settings_write', { contents }), () => invoke('settings_read')),
       dict: await rounds(300, () => invoke('dict_write', { id: 'prova', contents }), () => invoke('dict_read', { id: 'prova' })),
     }))().then(done);`,
  );
  figures.push({
    name: 'settings_write + settings_read round trip (sealed), mean of 300',
    value: result.settings,
    unit: 'ms',
    floor: { name: 'dict_write + dict_read of the same text (unsealed)', value: result.dict },
  });
});

it('measures sealing the thesis in the webview (the work of sealWithState)', async () => {
  const result = await app.executeAsync<{ seal: number[]; parse: number; nativeBase64: boolean; textBytes: number } | { error: string }>(
    `const [source, done] = arguments;
     const { bytesToBase64 } = window.velmarAutomation.codec;
     (async () => {
       const text = await window.velmarAutomation.invoke('read_text_file', { path: source });
       const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt']);
       const wrapped = { salt: 'AAAAAAAAAAAAAAAAAAAAAA==', iv: 'AAAAAAAAAAAAAAAA', wrap: 'A'.repeat(64) };
       const seal = [];
       for (let i = 0; i < 4; i++) {
         const t = performance.now();
         const iv = crypto.getRandomValues(new Uint8Array(12));
         const data = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(text)));
         const envelope = JSON.stringify({ velmar: 'encrypted', v: 1, cipher: 'AES-GCM-256', kdf: 'PBKDF2-SHA256', iter: 310000,
           doc: { iv: bytesToBase64(iv), data: bytesToBase64(data) }, pw: wrapped, rk: wrapped });
         seal.push(performance.now() - t);
         if (envelope.length < text.length) throw new Error('short envelope');
       }
       const t = performance.now();
       JSON.parse(text);
       return { seal: seal.slice(1), parse: performance.now() - t, nativeBase64: typeof Uint8Array.prototype.toBase64 === 'function', textBytes: text.length };
     })().then(done, (e) => done({ error: String(e) }));`,
    source,
  );
  if ('error' in result) throw new Error(result.error);
  console.log(`webview has native Base64: ${result.nativeBase64}`);
  figures.push({
    name: `seal of the ${(result.textBytes / 1e6).toFixed(1)} MB thesis in WebKit (encode + AES-GCM + Base64 + JSON)`,
    value: median(result.seal),
    unit: 'ms',
    floor: { name: 'JSON.parse of the same text in the page', value: result.parse },
    goal: '< 150 ms',
  });
});
