import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { installTranslations } from '../text/i18n';
import { pickTextFile, writeFilesToFolder } from './fileops';
import { newThesis } from '../model/thesis';
import type { Thesis } from '../model/types';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { useNotices } from '../state/notices';
import { isEncrypted, openEnvelope, type ProtectionState } from './envelope';
import { maxChapterNodes } from '../model/limits';
import { invalidThesisMessage, serializeThesis } from './fileformat';
import { cancelClose, closeRequestStore, collectOpenFiles, installCloseHandshake, saveAndClose } from './handshake';
import { answerUnlock, lockStore } from './lockStore';
import { changeThesisPassword, disableProtection, enableProtection, newRecoveryCode } from './protection';
import { recentAdd, recentList } from './recent';
import { FakeHost } from './testing/fakeHost';
import { installMemoryStorage, type MemoryStorage } from './testing/memoryStorage';
import {
  autosaveLoad,
  installAutosave,
  openThesis,
  resumeOffer,
  resumeProtectedAutosave,
  runAutosave,
  saveThesis,
  setYesNoQuestion,
} from './thesisFiles';

let host: FakeHost;
let storage: MemoryStorage;
const store = () => useThesis.getState();
const toast = () => useNotices.getState().toast;
const stored = (title: string, chapterTitle = 'Capitolo 1'): Thesis => {
  const thesis = newThesis({ title });
  return { ...thesis, chapters: [{ ...thesis.chapters[1], title: chapterTitle }] };
};

/** Answers the next unlock questions in turn, recording the error each one showed. */
function answerUnlocks(answers: Array<{ secret: string; mode: 'password' | 'recovery' } | null>): Array<string | null> {
  const errors: Array<string | null> = [];
  const stop = lockStore.subscribe((state) => {
    const req = state.req;
    // A request being tried is the same question, still open while the key is derived.
    if (req?.kind !== 'unlock' || req.trying) return;
    errors.push(req.error);
    const answer = answers.shift();
    if (answers.length === 0) stop();
    queueMicrotask(() => answerUnlock(answer ?? null));
  });
  return errors;
}

beforeEach(() => {
  host = new FakeHost();
  installTransport(host);
  storage = installMemoryStorage();
  useThesis.setState(initialThesisState);
  useNotices.setState({ toast: null });
  setYesNoQuestion(async () => true);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  installTransport(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('native file dialogs', () => {
  afterEach(() => installTranslations({}, 'it-IT'));

  it('carry a title and button labels in the interface language', async () => {
    installTranslations(
      {
        'Salva con nome': 'Save as',
        Salva: 'Save',
        Annulla: 'Cancel',
        'Apri un file': 'Open a file',
        Apri: 'Open',
        'Scegli una cartella': 'Choose a folder',
        Scegli: 'Choose',
      },
      'en-GB',
    );
    store().load(stored('Tesi'), null);
    host.dialogAnswers.push(null, null, null);
    expect(await saveThesis()).toBe(false);
    expect(await pickTextFile([])).toBeNull();
    expect(await writeFilesToFolder([])).toBeNull();
    const labels = (cmd: string, i = 0) => {
      const { title, acceptLabel, cancelLabel } = host.callsOf(cmd)[i].args;
      return [title, acceptLabel, cancelLabel];
    };
    expect(labels('dialog_save')).toEqual(['Save as', 'Save', 'Cancel']);
    expect(labels('dialog_open', 0)).toEqual(['Open a file', 'Open', 'Cancel']);
    expect(labels('dialog_open', 1)).toEqual(['Choose a folder', 'Choose', 'Cancel']);
  });
});

describe('saving', () => {
  it('asks for a path the first time, writes the file and remembers it', async () => {
    store().load(stored('Tesi di Laurea: Città'), null);
    store().updateMeta({ author: 'Ada' });
    host.dialogAnswers.push('/home/ada/tesi.velmar');
    expect(await saveThesis()).toBe(true);
    expect(host.callsOf('dialog_save')[0].args).toEqual({
      defaultPath: 'Tesi-di-Laurea-Citta.velmar',
      filters: [{ name: 'Tesi Velmar', extensions: ['velmar'] }],
      title: 'Salva con nome',
      acceptLabel: 'Salva',
      cancelLabel: 'Annulla',
    });
    expect(host.files.get('/home/ada/tesi.velmar')).toBe(serializeThesis(store().project!));
    expect(store()).toMatchObject({ filePath: '/home/ada/tesi.velmar', dirty: false });
    expect(toast()).toMatchObject({ text: 'Tesi salvata', kind: 'ok' });
    expect(await recentList()).toMatchObject([{ path: '/home/ada/tesi.velmar', title: 'Tesi di Laurea: Città' }]);
    // The next save writes to the same file without a dialog.
    expect(await saveThesis()).toBe(true);
    expect(host.callsOf('dialog_save')).toHaveLength(1);
  });

  it('does nothing when the dialog is cancelled and reports a failed write', async () => {
    store().load(stored('T'), null);
    host.dialogAnswers.push(null);
    expect(await saveThesis()).toBe(false);
    expect(toast()).toBeNull();
    host.dialogAnswers.push('/x.velmar');
    host.failures.set('write_file', 'Permission denied (os error 13)');
    expect(await saveThesis()).toBe(false);
    expect(toast()).toMatchObject({ text: 'Salvataggio non riuscito: Permission denied (os error 13)', kind: 'error' });
  });

  it('keeps the thesis dirty when it changed while the file was written', async () => {
    store().load(stored('T'), '/t.velmar');
    store().updateMeta({ title: 'Uno' });
    host.before = (call) => {
      if (call.cmd === 'write_file') store().updateMeta({ title: 'Due' });
    };
    expect(await saveThesis()).toBe(true);
    expect(store().dirty).toBe(true);
  });
});

describe('opening', () => {
  it('opens a file by path and puts it first in the recent list', async () => {
    host.files.set('/a.velmar', serializeThesis(stored('A')));
    expect(await openThesis('/a.velmar')).toBe(true);
    expect(store()).toMatchObject({ filePath: '/a.velmar', dirty: false, crypto: null });
    expect(store().project!.meta.title).toBe('A');
    expect((await recentList())[0].path).toBe('/a.velmar');
  });

  it.each<readonly [string, string, string]>([
    ['not JSON', 'ciao', invalidThesisMessage],
    ['not a thesis', '{"format":"altro","chapters":[]}', invalidThesisMessage],
    ['truncated', '{"format":"velmar","chapters":[{"id":"c"', invalidThesisMessage],
    [
      'holding a chapter beyond the content budget',
      JSON.stringify({
        format: 'velmar',
        chapters: [
          {
            id: 'c',
            title: 'Enorme',
            content: { type: 'doc', content: Array.from({ length: maxChapterNodes }, () => ({ type: 'paragraph' })) },
          },
        ],
      }),
      'Un capitolo è troppo grande per essere aperto.',
    ],
    ...['{"v":2}', '{"cipher":"AES-CBC"}', '{"kdf":"scrypt"}', `{"iter":${2 ** 31 - 1}}`].map(
      (fields) =>
        [
          `an envelope with ${fields}`,
          JSON.stringify({
            velmar: 'encrypted',
            v: 1,
            cipher: 'AES-GCM-256',
            kdf: 'PBKDF2-SHA256',
            iter: 310000,
            doc: { iv: 'AAAA', data: 'AAAA' },
            pw: { salt: 'AAAA', iv: 'AAAA', wrap: 'AAAA' },
            rk: { salt: 'AAAA', iv: 'AAAA', wrap: 'AAAA' },
            ...JSON.parse(fields),
          }),
          invalidThesisMessage,
        ] as const,
    ),
  ])('refuses a file that is %s and leaves the open thesis alone', async (_name, text, message) => {
    store().load(stored('Aperta'), '/open.velmar');
    const before = store().project;
    host.files.set('/bad.velmar', text);
    recentAdd('/bad.velmar', 'Bad');
    expect(await openThesis('/bad.velmar')).toBe(false);
    expect(store().project).toBe(before);
    expect(toast()).toMatchObject({ text: `Impossibile aprire il file: ${message}`, kind: 'error' });
    expect((await recentList()).map((e) => e.path)).toEqual([]);
    // An envelope this program cannot open is refused without asking for a password.
    expect(lockStore.getState().req).toBeNull();
  });

  it('opens a damaged but well-formed file repaired, clean, and writes nothing back', async () => {
    const damaged = {
      format: 'velmar',
      meta: { title: 42 },
      notes: [null, 3],
      images: [null],
      layout: { headerLeft: 7 },
      chapters: [
        { id: 'c1', title: 'Uno', content: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 5 }] }] } },
      ],
    };
    host.files.set('/d.velmar', '\uFEFF' + JSON.stringify(damaged));
    expect(await openThesis('/d.velmar')).toBe(true);
    expect(toast()).toBeNull();
    const thesis = store().project!;
    expect(thesis.meta.title).toBe('42');
    expect(thesis.notes).toEqual([]);
    expect(thesis.layout.headerLeft).toBe('7');
    expect(thesis.chapters[0].content.content[0]).toEqual({
      type: 'paragraph',
      attrs: { id: expect.any(String) },
      content: [{ type: 'text', text: '5' }],
    });
    expect((await recentList())[0]).toMatchObject({ path: '/d.velmar', title: '42' });
    expect(store().dirty).toBe(false);
    vi.useFakeTimers();
    const stop = installAutosave();
    await vi.advanceTimersByTimeAsync(3000);
    expect(host.callsOf('autosave_write')).toHaveLength(0);
    expect(host.files.get('/d.velmar')).toBe('\uFEFF' + JSON.stringify(damaged));
    stop();
  });

  it('asks before replacing a thesis with unsaved changes', async () => {
    store().load(stored('Aperta'), null);
    store().updateMeta({ title: 'Modificata' });
    const questions: string[] = [];
    setYesNoQuestion(async (question) => {
      questions.push(question);
      return false;
    });
    host.files.set('/a.velmar', serializeThesis(stored('A')));
    expect(await openThesis('/a.velmar')).toBe(false);
    expect(questions).toEqual(['Ci sono modifiche non salvate. Aprire comunque un’altra tesi?']);
    expect(store().project!.meta.title).toBe('Modificata');
  });

  it('collects handed-over files and opens the last one, ignoring a concurrent request', async () => {
    host.files.set('/a.velmar', serializeThesis(stored('A')));
    host.files.set('/b.velmar', serializeThesis(stored('B')));
    host.openFiles = ['/a.velmar', '/b.velmar'];
    await Promise.all([collectOpenFiles(), collectOpenFiles()]);
    expect(host.callsOf('take_open_files')).toHaveLength(1);
    expect(store().filePath).toBe('/b.velmar');
  });
});

describe('password protection', () => {
  it('protects, reopens after a wrong password, renews the code and switches off', async () => {
    store().load(stored('Segreta'), '/s.velmar');
    const code = await enableProtection(' parola segreta ', 'la solita');
    const file = host.files.get('/s.velmar')!;
    expect(isEncrypted(file)).toBe(true);
    expect(JSON.parse(file).hint).toBe('la solita');

    store().close();
    const errors = answerUnlocks([
      { secret: 'parola segreta', mode: 'password' },
      { secret: ' parola segreta ', mode: 'password' },
    ]);
    expect(await openThesis('/s.velmar')).toBe(true);
    expect(errors).toEqual([null, 'Password non corretta.']);
    expect(store().crypto).not.toBeNull();
    expect(store().project!.meta.title).toBe('Segreta');

    const fresh = await newRecoveryCode();
    const renewed = host.files.get('/s.velmar')!;
    await expect(openEnvelope(renewed, code, 'recovery')).rejects.toThrow('Codice di recupero non corretto.');
    expect((await openEnvelope(renewed, fresh, 'recovery')).plain).toContain('"Segreta"');
    expect(JSON.parse(renewed).pw).toEqual(JSON.parse(file).pw);

    expect(await disableProtection()).toBe(true);
    expect(JSON.parse(host.files.get('/s.velmar')!).format).toBe('velmar');
  });

  it('stays unprotected when the save is cancelled', async () => {
    store().load(stored('T'), null);
    host.dialogAnswers.push(null);
    await expect(enableProtection('password1')).rejects.toThrow('Salvataggio annullato: la protezione non è stata attivata.');
    expect(store().crypto).toBeNull();
  });

  it('cancelling the unlock question stops without a message', async () => {
    store().load(stored('T'), '/s.velmar');
    await enableProtection('password1');
    store().close();
    useNotices.setState({ toast: null });
    answerUnlocks([null]);
    expect(await openThesis('/s.velmar')).toBe(false);
    expect(store().project).toBeNull();
    expect(toast()).toBeNull();
  });
});

describe('safety copy and write-back', () => {
  it('writes 2 seconds after the last change and marks a thesis with a file saved', async () => {
    vi.useFakeTimers();
    const stop = installAutosave();
    store().load(stored('T'), '/t.velmar');
    store().updateMeta({ title: 'Uno' });
    await vi.advanceTimersByTimeAsync(1500);
    store().updateMeta({ title: 'Due' });
    await vi.advanceTimersByTimeAsync(1999);
    expect(host.safetyCopies()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    // One request carries the file and the safety copy.
    expect(host.calls.map((call) => call.cmd)).toEqual(['read_file', 'write_file']);
    expect(host.safetyCopies()).toHaveLength(1);
    expect(host.files.get('/t.velmar')).toBe(host.autosave);
    expect(storage.getItem('velmar.autosavePath')).toBe('/t.velmar');
    expect(store().dirty).toBe(false);
    stop();
  });

  it('keeps a thesis without a file dirty and a thesis changed during the write dirty', async () => {
    vi.useFakeTimers();
    const stop = installAutosave();
    storage.setItem('velmar.autosavePath', '/old.velmar');
    store().load(stored('T'), null);
    store().updateMeta({ title: 'Uno' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.autosave).not.toBeNull();
    expect(storage.getItem('velmar.autosavePath')).toBeNull();
    expect(store().dirty).toBe(true);

    store().setFilePath('/t.velmar');
    host.before = (call) => {
      if (call.cmd === 'write_file') store().updateMeta({ title: 'Tre' });
    };
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.files.has('/t.velmar')).toBe(true);
    expect(store().dirty).toBe(true);
    stop();
  });

  it('catches typing without a pause: the first write comes at most 5 seconds after the first change', async () => {
    vi.useFakeTimers();
    const stop = installAutosave();
    store().load(stored('T'), '/t.velmar');
    const typedAt: number[] = [];
    for (let elapsed = 0; elapsed < 12000; elapsed += 300) {
      store().updateMeta({ subtitle: `s${elapsed}` });
      typedAt.push(elapsed);
      await vi.advanceTimersByTimeAsync(300);
    }
    const writes = host.safetyCopies().map((text) => JSON.parse(text).meta.subtitle as string);
    // 0–5 s, 5–10 s: each write holds what was typed up to its moment.
    expect(writes).toEqual(['s4800', 's9900']);
    stop();
  });

  it('a slow write arms no further write; changes made during it are written after it', async () => {
    vi.useFakeTimers();
    const stop = installAutosave();
    store().load(stored('T'), null);
    let release: () => void = () => {};
    host.before = (call) => {
      if (call.cmd !== 'autosave_write') return undefined;
      return new Promise<void>((resolve) => (release = resolve));
    };
    store().updateMeta({ subtitle: 'uno' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.callsOf('autosave_write')).toHaveLength(1);
    // The write stalls for 10 s; a change meanwhile does not start a second write.
    await vi.advanceTimersByTimeAsync(1000);
    store().updateMeta({ subtitle: 'due' });
    await vi.advanceTimersByTimeAsync(9000);
    expect(host.callsOf('autosave_write')).toHaveLength(1);
    host.before = null;
    release();
    // That change has waited long enough: it is written as soon as the stalled write ends.
    await vi.advanceTimersByTimeAsync(0);
    expect(host.callsOf('autosave_write')).toHaveLength(2);
    expect(JSON.parse(host.autosave!).meta.subtitle).toBe('due');
    // A thesis without a file stays dirty, and without a change nothing is written again.
    await vi.advanceTimersByTimeAsync(30000);
    expect(store().dirty).toBe(true);
    expect(host.callsOf('autosave_write')).toHaveLength(2);
    stop();
  });

  it('shows a failing background write once, and again only after one succeeded', async () => {
    vi.useFakeTimers();
    const stop = installAutosave();
    store().load(stored('T'), '/t.velmar');
    host.failures.set('write_file', 'No space left on device (os error 28)');
    const failed = { text: 'Salvataggio non riuscito: No space left on device (os error 28)', kind: 'error' };
    store().updateMeta({ subtitle: 'uno' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(toast()).toMatchObject(failed);
    useNotices.setState({ toast: null });
    store().updateMeta({ subtitle: 'due' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.callsOf('write_file')).toHaveLength(2);
    expect(toast()).toBeNull();
    host.failures.delete('write_file');
    store().updateMeta({ subtitle: 'tre' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(store().dirty).toBe(false);
    host.failures.set('write_file', 'No space left on device (os error 28)');
    store().updateMeta({ subtitle: 'quattro' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(toast()).toMatchObject(failed);
    stop();
  });

  it('writes a protected thesis sealed to the file and the safety copy, and offers it back', async () => {
    vi.useFakeTimers();
    store().load(stored('Segreta'), '/s.velmar');
    await enableProtection('password1');
    const stop = installAutosave();
    store().updateMeta({ subtitle: 'nuovo' });
    await vi.advanceTimersByTimeAsync(2000);
    stop();
    vi.useRealTimers();
    // Sealing runs in the crypto engine, outside the fake clock.
    await vi.waitFor(() => expect(store().dirty).toBe(false));
    expect(isEncrypted(host.autosave!)).toBe(true);
    expect(isEncrypted(host.files.get('/s.velmar')!)).toBe(true);
    // The write-back writes the very text of the safety copy.
    expect(host.files.get('/s.velmar')).toBe(host.autosave);
    expect(await autosaveLoad()).toBeNull();
    expect(await resumeOffer()).toMatchObject({ kind: 'encrypted', label: 'Riprendi la tesi protetta', path: '/s.velmar' });

    store().close();
    answerUnlocks([{ secret: 'password1', mode: 'password' }]);
    expect(await resumeProtectedAutosave()).toBe(true);
    expect(store().project!.meta.subtitle).toBe('nuovo');
    expect(store().filePath).toBe('/s.velmar');
    expect((store().crypto as ProtectionState).iter).toBe(310000);
  });

  it('offers a plain safety copy with its title and date; nothing for a bad copy', async () => {
    const thesis = { ...stored(''), updatedAt: new Date(2025, 2, 14, 9, 5).getTime() };
    host.autosave = serializeThesis(thesis);
    const offer = await resumeOffer();
    expect(offer).toMatchObject({ kind: 'plain', label: 'Riprendi «Tesi senza titolo»' });
    expect(offer!.detail).toMatch(/^Copia automatica del 14 mar 2025,? 09:05$/);
    host.autosave = '{"format":"velmar"';
    expect(await resumeOffer()).toBeNull();
  });
});

describe('the safety copy follows the protection at once', () => {
  /** A thesis with a file whose last change is in a plain safety copy and in its file. */
  async function plainCopyOf(path: string): Promise<void> {
    store().load(stored('Riservata'), path);
    store().updateMeta({ subtitle: 'bozza' });
    await runAutosave();
    expect(host.autosave).toContain('"Riservata"');
    expect(store().dirty).toBe(false);
  }

  it('seals the plain safety copy when protection is switched on', async () => {
    await plainCopyOf('/on.velmar');
    await enableProtection('password1');
    expect(isEncrypted(host.autosave!)).toBe(true);
    expect(host.autosave).not.toContain('Riservata');
    expect((await openEnvelope(host.autosave!, 'password1', 'password')).plain).toContain('"bozza"');
    expect(await resumeOffer()).toMatchObject({ kind: 'encrypted', path: '/on.velmar' });
  });

  it('reseals the safety copy under a new password and a new recovery code', async () => {
    await plainCopyOf('/keys.velmar');
    const oldCode = await enableProtection('password1');
    expect(await changeThesisPassword('password2')).toBe(true);
    await expect(openEnvelope(host.autosave!, 'password1', 'password')).rejects.toThrow('Password non corretta.');
    expect((await openEnvelope(host.autosave!, 'password2', 'password')).plain).toContain('"Riservata"');

    const newCode = await newRecoveryCode();
    await expect(openEnvelope(host.autosave!, oldCode, 'recovery')).rejects.toThrow('Codice di recupero non corretto.');
    expect((await openEnvelope(host.autosave!, newCode, 'recovery')).plain).toContain('"Riservata"');
  });

  it('reseals the safety copy even when the save after a new password is cancelled', async () => {
    store().load(stored('Senza file'), null);
    host.dialogAnswers.push('/later.velmar');
    await enableProtection('password1');
    store().setFilePath(null);
    host.dialogAnswers.push(null);
    expect(await changeThesisPassword('password2')).toBe(false);
    expect((await openEnvelope(host.autosave!, 'password2', 'password')).plain).toContain('"Senza file"');
  });

  it('writes the safety copy and the file plain when protection is switched off', async () => {
    await plainCopyOf('/off.velmar');
    await enableProtection('password1');
    expect(await disableProtection()).toBe(true);
    expect(JSON.parse(host.autosave!).format).toBe('velmar');
    expect(JSON.parse(host.files.get('/off.velmar')!).format).toBe('velmar');
    expect(await resumeOffer()).toMatchObject({ kind: 'plain', path: '/off.velmar' });
  });

  it('does not offer, and empties, a plain safety copy whose file is now protected', async () => {
    // A copy left by an earlier version: plain, pointing at a file that holds an envelope.
    await plainCopyOf('/old.velmar');
    const plainCopy = host.autosave!;
    await enableProtection('password1');
    host.autosave = plainCopy;
    store().close();
    expect(await resumeOffer()).toBeNull();
    expect(host.autosave).toBe('');
    expect(await resumeOffer()).toBeNull();
    expect(isEncrypted(host.files.get('/old.velmar')!)).toBe(true);
  });

  it('never writes a plain thesis back over a protected file', async () => {
    await plainCopyOf('/guard.velmar');
    await enableProtection('password1');
    const sealed = host.files.get('/guard.velmar')!;
    // The plain thesis again, with the protected file's path, as an old resume would give it.
    store().load(stored('Riservata'), '/guard.velmar');
    store().updateMeta({ subtitle: 'in chiaro' });
    await runAutosave();
    expect(host.files.get('/guard.velmar')).toBe(sealed);
    expect(store().dirty).toBe(true);

    // Saving asks for a file instead of replacing the protected one.
    host.dialogAnswers.push('/copia.velmar');
    expect(await saveThesis()).toBe(true);
    expect(host.callsOf('dialog_save')).toHaveLength(1);
    expect(host.files.get('/guard.velmar')).toBe(sealed);
    expect(JSON.parse(host.files.get('/copia.velmar')!).meta.subtitle).toBe('in chiaro');
  });

  it('ends sealed when protection is switched on during a write-back', async () => {
    store().load(stored('Corsa'), '/race.velmar');
    store().updateMeta({ subtitle: 'x' });
    // The write-back starts unprotected; protection is switched on while the copy and the file are written.
    let enabling: Promise<string> | null = null;
    host.before = (call) => {
      if (call.cmd === 'write_file' && !enabling) enabling = enableProtection('password1');
    };
    await runAutosave();
    await enabling;
    expect(isEncrypted(host.files.get('/race.velmar')!)).toBe(true);
    expect(isEncrypted(host.autosave!)).toBe(true);
  });
});

describe('recent files', () => {
  it('keeps 8, moves a reopened file to the front and drops files that are gone', async () => {
    for (let i = 1; i <= 9; i++) {
      host.files.set(`/t${i}.velmar`, '{}');
      recentAdd(`/t${i}.velmar`, `T${i}`);
    }
    recentAdd('/t5.velmar', 'T5');
    let list = await recentList();
    expect(list.map((e) => e.path)).toEqual([
      '/t5.velmar',
      '/t9.velmar',
      '/t8.velmar',
      '/t7.velmar',
      '/t6.velmar',
      '/t4.velmar',
      '/t3.velmar',
      '/t2.velmar',
    ]);
    host.files.delete('/t9.velmar');
    list = await recentList();
    expect(list).toHaveLength(7);
    expect(JSON.parse(storage.getItem('velmar.recent')!)).toHaveLength(7);
    host.failures.set('paths_exist', 'boom');
    host.files.delete('/t8.velmar');
    expect(await recentList()).toHaveLength(7);
  });

  it('reads unreadable data as empty and ignores a full storage', async () => {
    storage.setItem('velmar.recent', '{not json');
    expect(await recentList()).toEqual([]);
    storage.quota = 10;
    recentAdd('/a.velmar', 'A');
    expect(await recentList()).toEqual([]);
  });
});

describe('close request', () => {
  it('exits at once with nothing unsaved', async () => {
    const stop = installCloseHandshake();
    host.emit('velmar://close-requested');
    await vi.waitFor(() => expect(host.callsOf('confirm_exit')).toHaveLength(1));
    store().load(stored('T'), '/t.velmar');
    host.emit('velmar://close-requested');
    await vi.waitFor(() => expect(host.callsOf('confirm_exit')).toHaveLength(2));
    stop();
  });

  it('asks with unsaved changes; cancel stays open, a failed save stays open, a save exits', async () => {
    const stop = installCloseHandshake();
    store().load(stored('T'), null);
    store().updateMeta({ title: 'x' });
    host.emit('velmar://close-requested');
    await vi.waitFor(() => expect(closeRequestStore.getState().open).toBe(true));
    cancelClose();
    expect(closeRequestStore.getState().open).toBe(false);

    host.emit('velmar://close-requested');
    await vi.waitFor(() => expect(closeRequestStore.getState().open).toBe(true));
    host.dialogAnswers.push(null);
    await saveAndClose();
    expect(closeRequestStore.getState()).toEqual({ open: true, saving: false });
    expect(host.callsOf('confirm_exit')).toHaveLength(0);

    host.dialogAnswers.push('/t.velmar');
    await saveAndClose();
    expect(host.callsOf('confirm_exit')).toHaveLength(1);
    expect(closeRequestStore.getState().open).toBe(false);
    stop();
  });
});
