// Typing without pause in a 300-page thesis with 20 MB of images, with real X key events:
// every character reaches the editor, the file and the safety copy while the write-back
// runs; the page thread is never blocked for more than 50 ms at a time; and after the app
// is killed in the middle of typing, the restart offers a copy missing only the last seconds.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { generateThesis } from '../../bench/generate';
import { serializeThesis } from '../../ui/storage/fileformat';
import { AppSession, makeFolders, waitFor } from './harness';
import { css, waitForText } from './page';

const folders = makeFolders();
const thesisFile = join(folders.work, 'grande.velmar');
const autosavePath = join(folders.dataHome, 'app.velmar.desktop', 'autosave.velmar');
const readIfThere = (path: string) => (existsSync(path) ? readFileSync(path, 'utf8') : '');

/** Lower-case words only: every keyboard layout types them with one key each. */
function typedText(length: number, seed: string): string {
  const words = ['tesi', 'citta', 'mobilita', 'ricerca', 'dati', 'analisi', 'verde', 'strada', 'piano', 'rete'];
  let text = seed;
  for (let i = 0; text.length < length; i++) text += ` ${words[(i * 7) % words.length]}`;
  return text.slice(0, length);
}

function xdotool(...args: string[]): string {
  const run = spawnSync('xdotool', args, { encoding: 'utf8' });
  if (run.error) throw new Error(`xdotool is needed for real key events: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${run.stderr}`);
  return run.stdout.trim();
}

/** Gives the app's window the X input focus and the pointer, so key events go to it. */
function focusAppWindow(app: AppSession): void {
  const windows = xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n');
  const window = windows[windows.length - 1];
  xdotool('windowfocus', '--sync', window);
  xdotool('mousemove', '--window', window, '700', '500');
}

/** Starts typing `text` with X key events, one character every `delayMs`. */
function startTyping(text: string, delayMs: number): ChildProcess {
  return spawn('xdotool', ['type', '--delay', String(delayMs), text], { stdio: 'ignore' });
}

const finished = (child: ChildProcess) =>
  new Promise<void>((resolve, reject) => {
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool ended with ${code}`))));
  });

/** Opens the generated thesis and puts the caret in a new paragraph at the end of the first chapter. */
async function openAtEnd(app: AppSession): Promise<void> {
  const editor = await waitFor(
    'the first chapter in the editor',
    async () => {
      const found = await app.execute<unknown>(
        `const e = document.querySelector('.ProseMirror'); return e && e.textContent.length > 1000 ? e : null;`,
      );
      return found ? await css(app, '.ProseMirror') : undefined;
    },
    90_000,
  );
  await app.driver.click(editor);
  focusAppWindow(app);
  xdotool('key', 'ctrl+End');
  xdotool('key', 'Return');
}

/** The web process that runs the app's page: a descendant of the app named WebKitWebProcess. */
function pageProcess(app: AppSession): number {
  const rows = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,comm='], { encoding: 'utf8' })
    .stdout.trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/));
  const descendants = new Set([app.pid()]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of rows) {
      if (descendants.has(Number(ppid)) && !descendants.has(Number(pid))) {
        descendants.add(Number(pid));
        grew = true;
      }
    }
  }
  const found = rows.find(([pid, , name]) => descendants.has(Number(pid)) && name.startsWith('WebKitWebProces'));
  if (!found) throw new Error('the page process of the app was not found');
  return Number(found[0]);
}

/**
 * Records the long tasks of the page thread (the web process's main thread) from the
 * kernel's account of its time on the processor: a long task is a stretch in which the
 * thread never went to sleep and ran for more than 50 ms. Time spent waiting for a busy
 * processor is not running, so a loaded machine does not make tasks look long.
 */
function watchLongTasks(pid: number): { stop(): number[] } {
  const file = `/proc/${pid}/task/${pid}/schedstat`;
  const sample = () => {
    const [running, waiting] = readFileSync(file, 'utf8').trim().split(/\s+/).map(Number);
    return { running: running / 1e6, waiting: waiting / 1e6, at: performance.now() };
  };
  const longTasks: number[] = [];
  let last = sample();
  let stretch = 0;
  const end = () => {
    if (stretch > 50) longTasks.push(Math.round(stretch));
    stretch = 0;
  };
  const timer = setInterval(() => {
    const now = sample();
    const ran = now.running - last.running;
    const busy = ran + (now.waiting - last.waiting);
    // Asleep for part of the interval: the task before it ended there.
    if (busy < (now.at - last.at) * 0.9) end();
    else stretch += ran;
    last = now;
  }, 4);
  return {
    stop() {
      clearInterval(timer);
      end();
      return longTasks;
    },
  };
}

const lastEditorParagraph = `const blocks = document.querySelectorAll('.ProseMirror > *'); return blocks[blocks.length - 1].textContent;`;

/** The text of the last paragraph of the first chapter in a saved thesis. */
function lastParagraphOf(fileText: string): string {
  if (!fileText) return '';
  const thesis = JSON.parse(fileText);
  const blocks = thesis.chapters[0].content.content as Array<{ type: string; content?: Array<{ text?: string }> }>;
  const last = blocks[blocks.length - 1];
  return (last.content ?? []).map((node) => node.text ?? '').join('');
}

describe('typing in a 300-page thesis', () => {
  let app: AppSession | undefined;
  let typist: ChildProcess | undefined;

  beforeAll(() => {
    writeFileSync(thesisFile, serializeThesis(generateThesis(1)));
  });
  afterAll(async () => {
    typist?.kill('SIGKILL');
    await app?.close();
    app?.removeFolders();
  });

  it('keeps every character in the editor, the file and the safety copy, and never blocks the page', async () => {
    app = await AppSession.start({ folders, args: [thesisFile] });
    await openAtEnd(app);
    const text = typedText(300, 'inizio');
    const watch = watchLongTasks(pageProcess(app));
    const before = readFileSync(thesisFile, 'utf8').length;

    // 60 to 120 ms per character: xdotool's delay plus the time each key takes to send.
    typist = startTyping(text, 75);
    await finished(typist);
    const longTasks = watch.stop();

    const typed = await waitFor(
      'every character in the editor',
      async () => {
        const shown = await app!.execute<string>(lastEditorParagraph);
        return shown.length >= text.length ? shown : undefined;
      },
      30_000,
    ).catch(async () => app!.execute<string>(lastEditorParagraph));
    expect(typed).toBe(text);
    // Both copies were written while the typing went on, and hold every character after it.
    await waitFor('the file', async () => (lastParagraphOf(readIfThere(thesisFile)) === text ? true : undefined), 30_000);
    await waitFor('the safety copy', async () => (lastParagraphOf(readIfThere(autosavePath)) === text ? true : undefined), 30_000);
    expect(readFileSync(thesisFile, 'utf8').length).toBeGreaterThan(before);
    // Typing and the background writes never held the page thread for more than 50 ms.
    expect(longTasks).toEqual([]);
    await app.close();
    app = undefined;
  });

  it('after a kill in the middle of typing, the restart offers a copy missing at most the last seconds', async () => {
    app = await AppSession.start({ folders, args: [thesisFile] });
    await openAtEnd(app);
    const text = typedText(200, 'ripresa');
    const typingStarted = Date.now();
    typist = startTyping(text, 100);
    await new Promise((resolve) => setTimeout(resolve, 14_000));
    const typedBeforeKill = (await app.execute<string>(lastEditorParagraph)).length;
    process.kill(app.pid(), 'SIGKILL');
    const killedAt = Date.now();
    typist.kill('SIGKILL');
    await app.close().catch(() => {});

    const kept = lastParagraphOf(readIfThere(autosavePath));
    expect(text.startsWith(kept)).toBe(true);
    // The safety copy is written at most 5 s after the first unsaved change, even while
    // typing goes on; writing 30 MB adds a little. At most 8 s of typing may be missing,
    // measured at the rate the characters actually arrived.
    const perCharacter = (killedAt - typingStarted) / Math.max(1, typedBeforeKill);
    expect(typedBeforeKill).toBeGreaterThan(50);
    expect(kept.length).toBeGreaterThanOrEqual(typedBeforeKill - Math.ceil(8000 / perCharacter));

    app = await AppSession.start({ folders });
    await waitForText(app, /Riprendi «/, 60_000);
  });
});
