// Typing, saving and opening in the real app as a student does it, on a small thesis and
// on the generated 300-page one: real X key events to the next frame drawn in the editor,
// Ctrl+S to "Tesi salvata" on screen with the change in the file on disk, Ctrl+O to the
// chapter on screen (both from the key's arrival in the page). Beside them: the same work
// in the small thesis, cp + sync and cat of the file.
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession, makeFolders, waitFor } from '../e2e/app/harness';
import { serializeThesis } from '../ui/storage/fileformat';
import type { Thesis } from '../ui/model/types';
import { Keys } from '../e2e/app/page';
import { generateThesis } from './generate';
import { windowOf, xwatch } from './native';
import { median, percentile, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const folders = makeFolders();
let app: AppSession;
let window = '';

interface Size {
  label: string;
  /** Theses alike but for their ids, title and a word at the start of every chapter. */
  files: string[];
  markers: string[];
  bytes: number;
}
const sizes: Size[] = [];

function variant(thesis: Thesis, marker: string): Thesis {
  return {
    ...thesis,
    meta: { ...thesis.meta, title: `${thesis.meta.title} ${marker}` },
    chapters: thesis.chapters.map((chapter) => {
      const blocks = chapter.content.content ?? [];
      const index = blocks.findIndex((block) => block.type === 'paragraph');
      if (index < 0) return chapter;
      const paragraph = blocks[index];
      const content = [{ type: 'text', text: `${marker} ` }, ...(paragraph.content ?? [])];
      return { ...chapter, content: { ...chapter.content, content: blocks.with(index, { ...paragraph, content }) } };
    }),
  };
}

beforeAll(async () => {
  // No blinking caret: a blink is a frame that no key asked for.
  mkdirSync(join(folders.home, '.config/gtk-3.0'), { recursive: true });
  writeFileSync(join(folders.home, '.config/gtk-3.0/settings.ini'), '[Settings]\ngtk-cursor-blink = false\n');
  for (const [label, scale] of [
    ['small thesis', 0.01],
    ['300-page thesis', 1],
  ] as const) {
    const key = label.split(' ')[0];
    const markers = ['Uno', 'Due', 'Tre', 'Quattro'].map((n) => `Variante${key}${n}`);
    const files = markers.map((marker) => {
      const path = join(folders.work, `${marker}.velmar`);
      // Each copy is generated anew, so the two share no ids.
      writeFileSync(path, serializeThesis(variant(generateThesis(scale), marker)));
      return path;
    });
    sizes.push({ label, files, markers, bytes: readFileSync(files[0]).length });
  }
  app = await AppSession.start({ folders, env: { XDG_CONFIG_HOME: join(folders.home, '.config') } });
  await waitFor(
    'the welcome screen',
    async () => ((await app.execute<string>('return document.body.innerText')).includes('Inizia') ? true : undefined),
    30_000,
  );
  window = await windowOf(app.pid());
  await keyboardReady();
  await app.execute(
    `     window.benchFrames = { last: 0, gaps: [] };
     const tick = (t) => {
       const f = window.benchFrames;
       if (f.last) f.gaps.push(t - f.last);
       f.last = t;
       requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);`,
  );
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
  printFigures('typing, saving and opening (app)', figures);
});

/**
 * Starts watching the page for `key` pressed with Ctrl and then for `condition` (a script
 * expression); `watched` answers the time from the key's arrival in the page to the frame
 * after the one in which the condition first held, all on the page's own clock.
 */
async function watch(key: string, condition: string): Promise<void> {
  // The page's policy forbids building functions from strings, so the condition is part
  // of the script the driver runs.
  await app.execute(
    `const key = arguments[0];
     const test = () => (${condition});
     const state = (window.benchWatch = { pressed: null, shown: null });
     const look = () => {
       if (!test()) return requestAnimationFrame(look);
       requestAnimationFrame(() => (state.shown = performance.now()));
     };
     const onKey = (event) => {
       if (!event.ctrlKey || event.key.toLowerCase() !== key) return;
       removeEventListener('keydown', onKey, true);
       state.pressed = performance.now();
       requestAnimationFrame(look);
     };
     addEventListener('keydown', onKey, true);`,
    key,
  );
}

async function watched(what: string, timeoutMs: number): Promise<number> {
  try {
    return await waitFor(
      what,
      () =>
        app
          .execute<{ pressed: number | null; shown: number | null }>('return window.benchWatch')
          .then((w) => (w.pressed !== null && w.shown !== null ? w.shown - w.pressed : undefined)),
      timeoutMs,
    );
  } catch (error) {
    const shown = await app.execute<string>('return document.body.innerText.slice(0, 200)');
    throw new Error(`${String(error)}; the window shows: ${shown}`);
  }
}

const pressKey = (combo: string) => xwatch(['key', window, combo]);

/**
 * Presses Ctrl and `key` through the driver, which delivers them reliably; the driver may
 * give up waiting for a page that stays busy for minutes, but the key is in by then, and
 * the time is taken in the page.
 */
const pressShortcut = (key: string) => app.driver.pressChord(Keys.control, key).catch((error: unknown) => console.warn(String(error)));

/** Presses Shift until the page sees it: a window that has just been given the keyboard may drop a key. */
async function keyboardReady(): Promise<void> {
  await app.execute(`if (!window.benchKeys) { window.benchKeys = 0; addEventListener('keydown', () => window.benchKeys++, true); }`);
  for (let i = 0; i < 20; i++) {
    const before = await app.execute<number>('return window.benchKeys');
    await pressKey('Shift_L');
    await new Promise((r) => setTimeout(r, 300));
    if ((await app.execute<number>('return window.benchKeys')) > before) return;
  }
  throw new Error('the window does not receive key presses');
}

/** Opens `path` with Ctrl+O and answers the time to its chapter on screen. */
async function open(path: string, marker: string, timeoutMs: number): Promise<number> {
  await app.invoke('test_dialog_answer', { answer: path });
  await watch('o', `(document.querySelector('.ProseMirror')?.textContent ?? '').includes(${JSON.stringify(marker)})`);
  await pressShortcut('o');
  return watched(`${marker} on screen`, timeoutMs);
}

/** The visible part of the editor, in window coordinates. */
async function editorArea(): Promise<[number, number, number, number]> {
  return app.execute<[number, number, number, number]>(
    `const r = document.querySelector('.ProseMirror').getBoundingClientRect();
     const x = Math.max(0, Math.round(r.left)), y = Math.max(0, Math.round(r.top));
     return [x, y, Math.min(innerWidth, Math.round(r.right)) - x, Math.min(innerHeight, Math.round(r.bottom)) - y];`,
  );
}

const editorText = () => app.execute<string>(`return document.querySelector('.ProseMirror').textContent`);

/** Puts the caret at the end of the editor's first paragraph. */
async function caretInFirstParagraph(): Promise<void> {
  await app.execute(
    `const paragraph = document.querySelector('.ProseMirror p');
     paragraph.scrollIntoView({ block: 'center' });
     document.querySelector('.ProseMirror').focus();
     const range = document.createRange();
     range.selectNodeContents(paragraph);
     range.collapse(false);
     const selection = getSelection();
     selection.removeAllRanges();
     selection.addRange(range);`,
  );
}

async function typeText(text: string, interval: number) {
  const [x, y, w, h] = await editorArea();
  return xwatch<{ latencies: number[]; unanswered: number }>([
    'type',
    window,
    String(x),
    String(y),
    String(w),
    String(h),
    String(interval),
    text,
  ]);
}

const typed = 'la citta e piu bella di sera quando le strade si svuotano e la luce disegna ombre lunghe ';

async function measureTyping(size: Size, peer?: Figure[]): Promise<Figure[]> {
  await caretInFirstParagraph();
  await keyboardReady();
  const before = (await editorText()).length;
  await app.execute('window.benchFrames.gaps = []');
  const text = typed.repeat(2);
  const result = await typeText(text, 100);
  const gaps = await app.execute<number[]>('return window.benchFrames.gaps');
  await new Promise((r) => setTimeout(r, 1000));
  const arrived = (await editorText()).length - before;
  const keys = result.latencies.length ? result.latencies : [NaN];
  const note = `${text.length} keys at 100 ms, ${text.length - arrived} lost, ${result.unanswered} without a frame`;
  const own: Figure[] = [
    { name: `typing in the ${size.label}: key to next frame in the editor p50 (${note})`, value: percentile(keys, 50), unit: 'ms' },
    { name: `typing in the ${size.label}: key to next frame p95`, value: percentile(keys, 95), unit: 'ms', goal: 'p95 ≤ 16 ms' },
    { name: `typing in the ${size.label}: key to next frame max`, value: Math.max(...keys), unit: 'ms' },
    {
      name: `typing in the ${size.label}: longest page main-thread stall (gap between page frames)`,
      value: gaps.length ? Math.max(...gaps) : NaN,
      unit: 'ms',
      goal: '≤ 50 ms',
    },
  ];
  return own.map((figure, i) =>
    peer ? { ...figure, floor: { name: `the same in the ${sizes[0].label}`, value: peer[i].value } } : figure,
  );
}

/** The status notice a save shows (looked up cheaply: the page may hold a long chapter). */
const savedNotice = `[...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes('Tesi salvata'))`;

/** The end of the editor's first paragraph, where the benches type. */
const paragraphEnd = () => app.execute<string>(`return document.querySelector('.ProseMirror p').textContent.slice(-8)`);

/**
 * Saves three times, each after a typed word. The keys that reach the editor (in a slow
 * editor some are lost) must be in the file once "Tesi salvata" shows; `missing` counts
 * saves whose file lacks them.
 */
async function measureSaves(path: string): Promise<{ samples: number[]; missing: number }> {
  const samples: number[] = [];
  let missing = 0;
  for (let i = 0; i < 3; i++) {
    await caretInFirstParagraph();
    await keyboardReady();
    const before = await paragraphEnd();
    await typeText(` salvataggio${'abc'[i]}`, 30);
    // Wait until typing has settled in the editor, then take what arrived.
    let typedEnd = `${before} `;
    await waitFor(
      'the typed word to settle',
      async () => {
        await new Promise((r) => setTimeout(r, 1000));
        const now = await paragraphEnd();
        // Settled when unchanged for a second (every key may have been lost).
        const settled = now === typedEnd;
        typedEnd = now;
        return settled ? true : undefined;
      },
      120_000,
    );
    await waitFor(
      'the previous notice to go',
      async () => ((await app.execute<boolean>(`return ${savedNotice}`)) ? undefined : true),
      30_000,
    );
    await watch('s', savedNotice);
    await pressShortcut('s');
    samples.push(await watched('"Tesi salvata"', 120_000));
    if (!readFileSync(path, 'utf8').includes(typedEnd)) missing++;
  }
  return { samples, missing };
}

async function timeCommand(runs: number, script: string, ...args: string[]): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await promisify(execFile)('sh', ['-c', script, 'sh', ...args]);
    samples.push(performance.now() - start);
  }
  return median(samples);
}

it('measures opening, saving and typing in a small and in the 300-page thesis', async () => {
  let smallTyping: Figure[] | undefined;
  let smallOpen = 0;
  let smallSave = 0;
  for (const size of sizes) {
    const mb = `${(size.bytes / 1e6).toFixed(1)} MB`;
    const opens: number[] = [];
    let unopened = 0;
    for (let i = 0; i < 4; i++) {
      // Let the previous open settle: the app ignores a second open while one runs.
      await new Promise((r) => setTimeout(r, 2000));
      try {
        opens.push(await open(size.files[i], size.markers[i], 60_000));
      } catch (error) {
        console.warn(String(error));
        unopened++;
      }
    }
    // The first open is a warm-up, unless it is the only one.
    const openTime = median(opens.length > 1 ? opens.slice(1) : opens);
    const cat = await timeCommand(5, 'cat "$1" > /dev/null', size.files[3]);
    const saves = await measureSaves(size.files[3]);
    const saveTime = median(saves.samples);
    const copy = join(folders.work, 'copia.velmar');
    const cpSync = await timeCommand(5, 'cp "$1" "$2" && sync "$2"', size.files[3], copy);
    const typing = await measureTyping(size, smallTyping);
    // Leave nothing unsaved behind for the next open.
    await pressShortcut('s');
    await new Promise((r) => setTimeout(r, 2000));

    const besideSmall = (value: number) => (size === sizes[0] ? '' : `; the small thesis: ${value.toFixed(0)} ms`);
    figures.push(
      {
        name: `open the ${size.label} (${mb}) with Ctrl+O to its chapter on screen (median of ${Math.max(1, opens.length - 1)}${unopened ? `; ${unopened} of 4 Ctrl+O opened nothing` : ''}${besideSmall(smallOpen)})`,
        value: openTime,
        unit: 'ms',
        floor: { name: 'cat of the file', value: cat },
        goal: '≤ 3× cat',
      },
      {
        name: `save the ${size.label} (${mb}) with Ctrl+S to "Tesi salvata", change in the file (median of 3${saves.missing ? `; ${saves.missing} of 3 files lack the typed change` : ''}${besideSmall(smallSave)})`,
        value: saveTime,
        unit: 'ms',
        floor: { name: 'cp + sync of the file', value: cpSync },
        goal: '≤ 3× cp + sync',
      },
      ...typing,
    );
    if (size === sizes[0]) {
      smallTyping = typing;
      smallOpen = openTime;
      smallSave = saveTime;
    }
  }
});
