// The real app: window, stored web UI, bridge, safety, close handshake, second launch.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, runApp, waitFor } from './harness';
import { click, css } from './page';

describe('the app window and its bridge', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await AppSession.start();
  });
  afterAll(async () => {
    await app?.close();
    app?.removeFolders();
  });

  it('shows the stored web UI in a window titled Velmar', async () => {
    expect(await app.driver.title()).toBe('Velmar');
    expect(await app.driver.url()).toBe('velmar://app/index.html');
    const page = await app.execute<{ lang: string; text: string; secure: boolean }>(
      'return { lang: document.documentElement.lang, text: document.body.innerText, secure: window.isSecureContext }',
    );
    expect(page.lang).toBe('it');
    expect(page.text).toContain('Velmar');
    expect(page.text).toContain('0.12.1');
    expect(page.secure).toBe(true);
  });

  it('serves stored files with the security policy as a real header', async () => {
    const answer = await app.executeAsync<{ status: number; csp: string | null; type: string | null; missing: number | string }>(
      `const done = arguments[arguments.length - 1];
       (async () => {
         const response = await fetch('/index.html');
         let missing;
         try { missing = (await fetch('/no-such-file.js')).status; } catch (e) { missing = 'error'; }
         return { status: response.status, csp: response.headers.get('content-security-policy'),
                  type: response.headers.get('content-type'), missing };
       })().then(done, (e) => done({ status: -1, csp: String(e), type: null, missing: 0 }));`,
    );
    expect(answer.status).toBe(200);
    expect(answer.type).toContain('text/html');
    expect(answer.csp).toContain("default-src 'none'");
    expect(answer.csp).toContain("script-src 'self' 'wasm-unsafe-eval'");
    expect(answer.missing).not.toBe(200);
  });

  it('answers commands and names bad arguments and unknown commands', async () => {
    expect(await app.invoke('take_open_files')).toEqual([]);
    expect(await app.invoke('selftest_log', { message: 'ciao dal test' })).toBeNull();
    expect(app.stderr()).toContain('[selftest] ciao dal test');
    await expect(app.invoke('selftest_log', {})).rejects.toThrow(/`message`.*`selftest_log`/);
    await expect(app.invoke('selftest_log', { message: 7 })).rejects.toThrow(/invalid args `message` for command `selftest_log`/);
    await expect(app.invoke('nessun_comando')).rejects.toThrow('command `nessun_comando` not found');
  });

  it('refuses calls without the secret, from an iframe, eval and inline scripts, while WebAssembly runs', async () => {
    const result = await app.executeAsync<Record<string, unknown>>(
      `const done = arguments[arguments.length - 1];
       (async () => {
         const out = {};
         const handler = window.webkit.messageHandlers.velmar;
         out.noSecret = await handler.postMessage(JSON.stringify({ cmd: 'take_open_files', args: {} }))
           .then(() => 'answered', (e) => String(e && e.message !== undefined ? e.message : e));
         out.badMessage = await handler.postMessage(42).then(() => 'answered', (e) => String(e && e.message !== undefined ? e.message : e));
         try { eval('1 + 1'); out.eval = 'ran'; } catch (e) { out.eval = e.name; }
         try { new Function('return 1')(); out.func = 'ran'; } catch (e) { out.func = e.name; }
         window.__inlineRan = false;
         const script = document.createElement('script');
         script.textContent = 'window.__inlineRan = true;';
         document.body.appendChild(script);
         await new Promise((r) => setTimeout(r, 100));
         out.inline = window.__inlineRan;
         // The smallest valid module: magic number and version.
         const module = await WebAssembly.instantiate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));
         out.wasm = module.instance instanceof WebAssembly.Instance;
         const frame = document.createElement('iframe');
         frame.srcdoc = '<p>frame</p>';
         document.body.appendChild(frame);
         await new Promise((r) => frame.addEventListener('load', r, { once: true }));
         const w = frame.contentWindow;
         out.frameHost = typeof w.__velmarHost;
         const frameHandler = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.velmar;
         out.frameCall = frameHandler
           ? await frameHandler.postMessage(JSON.stringify({ cmd: 'take_open_files', args: {} }))
               .then(() => 'answered', (e) => String(e && e.message !== undefined ? e.message : e))
           : 'no handler';
         frame.remove();
         return out;
       })().then(done, (e) => done({ failed: String(e) }));`,
    );
    expect(result.noSecret).toContain('bridge call refused');
    expect(result.badMessage).toContain('malformed bridge message');
    expect(result.eval).toBe('EvalError');
    expect(result.func).toBe('EvalError');
    expect(result.inline).toBe(false);
    expect(result.wasm).toBe(true);
    expect(result.frameHost).toBe('undefined');
    expect(result.frameCall).not.toBe('answered');
  });

  it('turns confirm into a native OK/Cancel box whose answer the page awaits', async () => {
    await app.invoke('test_dialog_answer', { answer: false });
    await app.invoke('test_dialog_answer', { answer: true });
    const answers = await app.executeAsync<unknown[]>(
      `const done = arguments[arguments.length - 1];
       (async () => [await window.confirm('Eliminare il capitolo?'), await window.confirm('Di nuovo?')])().then(done, (e) => done([String(e)]));`,
    );
    expect(answers).toEqual([false, true]);
  });
});

/** A small valid thesis file. */
function thesisText(title: string): string {
  return JSON.stringify({
    format: 'velmar',
    meta: { title },
    chapters: [{ id: 'c1', title: 'Capitolo', content: { type: 'doc', content: [{ type: 'paragraph' }] } }],
  });
}

describe('files handed to the app', () => {
  it('queues thesis files from the command line and from a second launch', async () => {
    const first = await AppSession.start({ args: [] });
    try {
      const dir = first.folders.work;
      const upper = join(dir, 'Capitale.VELMAR');
      const one = join(dir, 'uno.velmar');
      const two = join(dir, 'due.velmar');
      writeFileSync(upper, thesisText('Capitale'));
      writeFileSync(one, thesisText('Uno'));
      writeFileSync(two, thesisText('Due'));
      mkdirSync(join(dir, 'cartella.velmar'));

      // A second launch with two thesis files, a folder and a missing file.
      const second = await runApp([one, join(dir, 'cartella.velmar'), join(dir, 'manca.velmar'), 'due.velmar'], first.folders);
      expect(second.code).toBe(0);
      const events = await first.waitForEvents((list) => list.some((e) => e.event === 'velmar://open-files'));
      expect(events.filter((e) => e.event === 'velmar://open-files')).toEqual([{ event: 'velmar://open-files', payload: null }]);
      // The page collects the queue at once and opens the last file; the relative name
      // resolved against the second launch's working folder.
      await expect.poll(() => first.driver.title(), { timeout: 10_000 }).toBe('Due — Velmar');
      expect(await first.invoke('take_open_files')).toEqual([]);

      // A second launch without files sends no event.
      expect((await runApp([], first.folders)).code).toBe(0);
      await new Promise((r) => setTimeout(r, 500));
      expect((await first.events()).filter((e) => e.event === 'velmar://open-files')).toHaveLength(1);
      expect(first.exitCode()).toBeNull();
    } finally {
      await first.close();
      first.removeFolders();
    }
  });

  it('collects files named at start-up, ignoring letter case of the extension', async () => {
    const { makeFolders } = await import('./harness');
    const folders = makeFolders();
    const upper = join(folders.work, 'Tesi.VELMAR');
    writeFileSync(upper, thesisText('Tesi in maiuscolo'));
    mkdirSync(join(folders.work, 'cartella.velmar'));
    const app = await AppSession.start({ folders, args: [upper, join(folders.work, 'cartella.velmar'), join(folders.work, 'note.txt')] });
    try {
      // The page takes the queued file at start-up and opens it.
      await expect.poll(() => app.driver.title(), { timeout: 10_000 }).toBe('Tesi in maiuscolo — Velmar');
      expect(await app.invoke('take_open_files')).toEqual([]);
    } finally {
      await app.close();
      app.removeFolders();
    }
  });
});

describe('the close handshake', () => {
  it('keeps the window on a close request until the page confirms, then exits with 0', async () => {
    const app = await AppSession.start();
    try {
      // Unsaved work, so the page answers the close request with its question instead of
      // confirming the exit at once.
      await click(app, 'Inizia a scrivere');
      await app.driver.click(await css(app, '.ProseMirror'));
      await app.driver.sendKeys(await css(app, '.ProseMirror'), 'Testo non salvato');
      await waitFor('unsaved changes', async () => ((await app.driver.title()).startsWith('• ') ? true : undefined), 10_000);

      await app.invoke('automation_close_window');
      const events = await app.waitForEvents((list) => list.some((e) => e.event === 'velmar://close-requested'));
      await new Promise((r) => setTimeout(r, 300));
      expect((await app.events()).filter((e) => e.event === 'velmar://close-requested')).toHaveLength(1);
      expect(events[0].payload).toBeNull();
      expect(app.exitCode()).toBeNull();
      expect((await app.driver.title()).endsWith('— Velmar')).toBe(true);

      await app.invoke('confirm_exit').catch(() => null);
      expect(await app.waitForExit()).toBe(0);
    } finally {
      await app.close();
      app.removeFolders();
    }
  });
});
