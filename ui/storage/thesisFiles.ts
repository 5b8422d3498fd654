// Saving and opening thesis files, the safety copy with the 2-second write-back, resuming
// the safety copy, and the hooks that other features plug into (editor flush, backup).

import { hasByteTransport, invoke, invokeBytes, isHost } from '../bridge/bridge';
import { normalizeThesis, normalizeThesisGradually } from '../model/thesis';
import type { Thesis } from '../model/types';
import { useThesis } from '../state/thesisStore';
import { notify } from '../state/notices';
import { dateLocale, errorText, t } from '../text/i18n';
import { checkEnvelope, isEncrypted, openEnvelope, sealWithState, WrongSecret, type ProtectionState, type SecretMode } from './envelope';
import {
  checkThesisSize,
  defaultThesisFileName,
  InvalidThesisError,
  parseThesis,
  serializeThesis,
  serializeThesisBlob,
  thesisFilter,
  warmThesisFile,
} from './fileformat';
import { bodyOf, pickTextFile, readPathBytes, readTextPath, saveFile } from './fileops';
import { readLocal, removeLocal, writeLocal } from './localstore';
import { askUnlock, endUnlock } from './lockStore';
import { recentAdd, recentRemove } from './recent';

const autosaveKey = 'velmar.autosave';
const autosavePathKey = 'velmar.autosavePath';
/** Delay after the last change before the safety copy and the write-back run. */
export const autosaveDelay = 2000;
/** Longest wait after the first unsaved change, so that continuous typing is caught too. */
export const autosaveMaxWait = 5000;

// Hooks filled in by other features.
let flushEditor: () => void = () => {};
let backupAfterSave: (thesis: Thesis, protection: ProtectionState | null) => Promise<void> | void = () => {};
let askYesNo: (question: string) => Promise<boolean> = defaultAskYesNo;

/** The editor registers the function that writes its pending change into the store at once. */
export function setEditorFlush(flush: () => void): void {
  flushEditor = flush;
}

/** The backup feature registers what runs after a save that wrote a file. */
export function setBackupAfterSave(run: (thesis: Thesis, protection: ProtectionState | null) => Promise<void> | void): void {
  backupAfterSave = run;
}

/** The main window may replace the yes/no question with its own dialog. */
export function setYesNoQuestion(ask: (question: string) => Promise<boolean>): void {
  askYesNo = ask;
}

async function defaultAskYesNo(question: string): Promise<boolean> {
  if (isHost()) {
    const labels = { okLabel: t('OK'), cancelLabel: t('Annulla') };
    return invoke<boolean>('dialog_message', { message: question, kind: 'warning', buttons: 'okCancel', ...labels });
  }
  return Promise.resolve(window.confirm(question));
}

/** Writes pending editor changes into the store, except on a frozen thesis. */
export function flushPendingEdits(): void {
  if (useThesis.getState().project?.frozen) return;
  try {
    flushEditor();
  } catch (error) {
    console.warn('Modifiche dell’editor non trasferite:', messageOf(error));
  }
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Messages that belong to this program and are shown translated. */
function userMessage(error: unknown): string {
  return errorText(error);
}

const protectionOf = (): ProtectionState | null => useThesis.getState().crypto as ProtectionState | null;

/**
 * What is written for a thesis: the file text, sealed when the thesis is protected. A plain
 * thesis goes to the host as bytes built from the remembered bytes of its unchanged parts.
 */
export async function thesisFileData(thesis: Thesis, protection: ProtectionState | null): Promise<string | Blob> {
  if (protection) return sealWithState(serializeThesis(thesis), protection);
  return hasByteTransport() ? serializeThesisBlob(thesis) : serializeThesis(thesis);
}

// A plain text is never written over a thesis file that holds an envelope, unless the user
// switched protection off for that file. Both marks belong to the open thesis (the store's
// session): `plainSeen` is a path whose file was seen or written plain, so the check reads
// each file once; `plainConsent` is the file whose protection the user switched off.
interface FileMark {
  path: string;
  session: number;
}
let plainSeen: FileMark | null = null;
let plainConsent: FileMark | null = null;

const marks = (mark: FileMark | null, path: string): boolean =>
  mark !== null && mark.path === path && mark.session === useThesis.getState().session;
const markOf = (path: string): FileMark => ({ path, session: useThesis.getState().session });

const plainThesisStart = new TextEncoder().encode('{"format":"velmar"');

function startsWith(bytes: Uint8Array, prefix: Uint8Array): boolean {
  return bytes.length >= prefix.length && prefix.every((byte, i) => bytes[i] === byte);
}

/** True when a plain thesis text may be written to the path: its file holds no envelope, or the user switched protection off. */
async function mayWritePlainOver(path: string): Promise<boolean> {
  if (marks(plainConsent, path) || marks(plainSeen, path)) return true;
  let bytes: Uint8Array;
  try {
    bytes = await readPathBytes(path);
  } catch {
    // A missing file holds no envelope; an unreadable one will refuse the write as well.
    return true;
  }
  // A plain thesis file says so in its first key: no need to decode and parse all of it.
  const plainStart = startsWith(bytes, plainThesisStart);
  if (!plainStart && isEncrypted(new TextDecoder().decode(bytes))) return false;
  plainSeen = markOf(path);
  return true;
}

/** Notes what a thesis write left in a file. */
function noteWritten(path: string, sealed: boolean): void {
  if (sealed) {
    if (plainSeen?.path === path) plainSeen = null;
  } else {
    plainSeen = markOf(path);
  }
  if (plainConsent?.path === path) plainConsent = null;
}

/** The user switched protection off: the open thesis's file may be written plain again. */
export function allowPlainFile(): void {
  const { filePath } = useThesis.getState();
  plainConsent = filePath ? markOf(filePath) : null;
}

export type SaveMode = 'save' | 'saveAs';

/**
 * Saves the open thesis to its file, to a file chosen in the save dialog, or as a
 * download. Answers true when written or downloaded.
 */
export async function saveThesis(mode: SaveMode = 'save'): Promise<boolean> {
  flushPendingEdits();
  const store = useThesis.getState();
  const { project, filePath } = store;
  if (!project) return false;
  const protection = protectionOf();
  try {
    const data = await thesisFileData(project, protection);
    let path = mode === 'saveAs' ? null : filePath;
    // A plain thesis does not replace a protected file behind the user's back: ask for a file.
    if (path && !protection && isHost() && !(await mayWritePlainOver(path))) path = null;
    const result = await saveFile({
      path,
      defaultName: defaultThesisFileName(project.meta.title),
      filters: [thesisFilter],
      data,
      mime: 'application/json',
    });
    if (result === null) return false;
    const now = useThesis.getState();
    if (result !== 'downloaded') {
      noteWritten(result, protection !== null);
      now.setFilePath(result);
      recentAdd(result, project.meta.title);
      Promise.resolve()
        .then(() => backupAfterSave(project, protection))
        .catch((error) => console.warn('Backup automatico non riuscito:', messageOf(error)));
    }
    // A change made while the file was being written is not in the file: keep it dirty.
    if (now.project === project) now.markSaved();
    else useThesis.setState({ lastSavedAt: Date.now() });
    notify(t(result === 'downloaded' ? 'File della tesi scaricato' : 'Tesi salvata'), 'ok');
    return true;
  } catch (error) {
    notify(t('Salvataggio non riuscito: {msg}', { msg: userMessage(error) }), 'error');
    return false;
  }
}

/**
 * Asks for the secret of an envelope until it opens; null when the user cancels. A wrong
 * secret asks again with its message; other failures are thrown. An envelope this program
 * cannot open is refused before anything is asked. The dialog stays open, busy, while the
 * key is derived; cancelling it meanwhile drops the result.
 */
export async function unlockEnvelope(text: string): Promise<{ plain: string; state: ProtectionState } | null> {
  checkThesisSize(text);
  checkEnvelope(text);
  let error: string | null = null;
  let mode: SecretMode = 'password';
  for (;;) {
    const answer = await askUnlock(text, error, mode);
    if (!answer) return null;
    try {
      const opened = await openEnvelope(text, answer.secret, answer.mode);
      return endUnlock(answer) ? opened : null;
    } catch (failure) {
      if (!(failure instanceof WrongSecret)) {
        endUnlock(answer);
        throw failure;
      }
      if (!endUnlock(answer)) return null;
      error = errorText(failure);
      mode = answer.mode;
    }
  }
}

/** After this long an opening says that it is at work. */
const slowOpening = 400;

/**
 * Parses and normalises a plain thesis text, giving the window a turn between chapters, and
 * installs it; throws before touching the store on any fault.
 */
async function installThesis(plain: string, path: string | null, protection: ProtectionState | null): Promise<Thesis> {
  const started = Date.now();
  let told = false;
  const stored = parseThesis(plain);
  const thesis = await normalizeThesisGradually(stored, () => {
    if (told || Date.now() - started < slowOpening) return;
    told = true;
    notify(t('Apertura della tesi in corso…'), 'ok');
  });
  const store = useThesis.getState();
  store.load(thesis, path);
  store.setCrypto(protection);
  return useThesis.getState().project!;
}

let opening = false;

/**
 * Opens a thesis from a path or from a file chosen by the user. Answers true when a thesis
 * was opened. A second call while one is running is ignored.
 */
export async function openThesis(path?: string): Promise<boolean> {
  if (opening) return false;
  opening = true;
  try {
    return await openThesisNow(path);
  } finally {
    opening = false;
  }
}

async function openThesisNow(path?: string): Promise<boolean> {
  // Typing not yet stored counts as unsaved, and must never land in the next thesis.
  flushPendingEdits();
  const { project, dirty } = useThesis.getState();
  if (project && dirty && !(await askYesNo(t('Ci sono modifiche non salvate. Aprire comunque un’altra tesi?')))) return false;
  try {
    let text: string;
    let filePath: string | null;
    if (path) {
      text = await readTextPath(path);
      filePath = path;
    } else {
      const picked = await pickTextFile([thesisFilter]);
      if (!picked) return false;
      text = picked.text;
      filePath = picked.path;
    }
    let plain = text;
    let protection: ProtectionState | null = null;
    if (isEncrypted(text)) {
      const opened = await unlockEnvelope(text);
      if (!opened) return false;
      plain = opened.plain;
      protection = opened.state;
    }
    const thesis = await installThesis(plain, isHost() ? filePath : null, protection);
    if (filePath && isHost()) recentAdd(filePath, thesis.meta.title);
    return true;
  } catch (error) {
    if (path) recentRemove(path);
    notify(t('Impossibile aprire il file: {msg}', { msg: userMessage(error) }), 'error');
    return false;
  }
}

/** Writes the safety copy (sealed when protected); answers what was written. */
export async function autosaveWrite(thesis: Thesis, filePath: string | null, protection: ProtectionState | null): Promise<string | Blob> {
  const data = await thesisFileData(thesis, protection);
  await writeSafetyCopy(data, filePath);
  return data;
}

function rememberCopyPath(filePath: string | null): void {
  if (filePath) writeLocal(autosavePathKey, filePath);
  else removeLocal(autosavePathKey);
}

async function writeSafetyCopy(data: string | Blob, filePath: string | null): Promise<void> {
  rememberCopyPath(filePath);
  // A full local storage is ignored: the copy is a safety net, not the file.
  if (hasByteTransport()) await invokeBytes('autosave_write', {}, bodyOf(data));
  else if (isHost()) await invoke('autosave_write', { contents: typeof data === 'string' ? data : await data.text() });
  else writeLocal(autosaveKey, typeof data === 'string' ? data : await data.text());
}

/** Empties the safety copy; the welcome screen then offers nothing to resume. */
async function clearSafetyCopy(): Promise<void> {
  removeLocal(autosavePathKey);
  if (hasByteTransport()) await invokeBytes('autosave_write', {}, new Uint8Array(0));
  else if (isHost()) await invoke('autosave_write', { contents: '' });
  else removeLocal(autosaveKey);
}

/**
 * Rewrites the safety copy at once from the open thesis under its current protection: sealed
 * after protection was switched on or its secrets changed, plain after it was switched off.
 * A copy that cannot be rewritten is emptied, so that no text under an older protection (or
 * none) stays behind. Never throws.
 */
export async function rewriteSafetyCopy(): Promise<void> {
  const { project, filePath } = useThesis.getState();
  if (!project) return;
  try {
    await autosaveWrite(project, filePath, protectionOf());
  } catch (error) {
    console.warn('Copia automatica non riscritta:', messageOf(error));
    try {
      await clearSafetyCopy();
    } catch (failure) {
      console.warn('Copia automatica non svuotata:', messageOf(failure));
    }
  }
}

/** The raw text of the safety copy, or null. */
export async function autosaveRead(): Promise<string | null> {
  if (!isHost()) return readLocal(autosaveKey);
  try {
    if (hasByteTransport()) return new TextDecoder().decode(await invokeBytes('autosave_read')) || null;
    return (await invoke<string | null>('autosave_read')) ?? null;
  } catch (error) {
    console.warn('Copia automatica non leggibile:', messageOf(error));
    return null;
  }
}

/** The plain thesis of the safety copy; null when there is none, it is encrypted or unreadable. */
export async function autosaveLoad(): Promise<Thesis | null> {
  const text = await autosaveRead();
  if (!text || isEncrypted(text)) return null;
  try {
    return normalizeThesis(parseThesis(text));
  } catch {
    return null;
  }
}

/** Path of the file that the safety copy belongs to. */
export function autosavePath(): string | null {
  return readLocal(autosavePathKey);
}

export type ResumeOffer =
  | { kind: 'plain'; label: string; detail: string; path: string | null; thesis: Thesis }
  | { kind: 'encrypted'; label: string; detail: string; path: string | null };

/**
 * What the welcome screen offers to resume from the safety copy, or null. A plain copy whose
 * file now holds an envelope predates the protection (every write of a protected thesis seals
 * both): it is not offered, and it is emptied so that the protected text does not stay on
 * disk in the clear.
 */
export async function resumeOffer(): Promise<ResumeOffer | null> {
  const text = await autosaveRead();
  if (!text) return null;
  const path = isHost() ? autosavePath() : null;
  if (isEncrypted(text)) {
    return { kind: 'encrypted', label: t('Riprendi la tesi protetta'), detail: t('Copia automatica cifrata: serve la password'), path };
  }
  let thesis: Thesis;
  try {
    thesis = normalizeThesis(parseThesis(text));
  } catch {
    return null;
  }
  if (path && !(await mayWritePlainOver(path))) {
    try {
      await clearSafetyCopy();
    } catch (error) {
      console.warn('Copia automatica non svuotata:', messageOf(error));
    }
    return null;
  }
  const date = new Intl.DateTimeFormat(dateLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(thesis.updatedAt));
  return {
    kind: 'plain',
    label: t('Riprendi «{title}»', { title: thesis.meta.title || t('Tesi senza titolo') }),
    detail: t('Copia automatica del {date}', { date }),
    path,
    thesis,
  };
}

/** Loads a plain safety copy with the path of its file. */
export function resumePlainAutosave(offer: Extract<ResumeOffer, { kind: 'plain' }>): void {
  useThesis.getState().load(offer.thesis, offer.path);
}

/** Opens an encrypted safety copy after asking for the password or recovery code. */
export async function resumeProtectedAutosave(): Promise<boolean> {
  try {
    const text = await autosaveRead();
    if (!text || !isEncrypted(text)) throw new InvalidThesisError();
    const opened = await unlockEnvelope(text);
    if (!opened) return false;
    await installThesis(opened.plain, isHost() ? autosavePath() : null, opened.state);
    return true;
  } catch (error) {
    notify(t('Impossibile aprire il file: {msg}', { msg: userMessage(error) }), 'error');
    return false;
  }
}

// A failing background write is shown once, like a failed save, and again only after a
// background write has succeeded in between.
let backgroundFailureShown = false;

function backgroundWriteFailed(error: unknown): void {
  console.warn('Copia automatica non riuscita:', messageOf(error));
  if (backgroundFailureShown) return;
  backgroundFailureShown = true;
  notify(t('Salvataggio non riuscito: {msg}', { msg: userMessage(error) }), 'error');
}

/**
 * The safety copy and, inside the host, the write-back to the thesis's own file. Marks the
 * thesis saved only when the store still holds the object that was written.
 */
export async function runAutosave(): Promise<void> {
  const { project, filePath, dirty } = useThesis.getState();
  if (!project || !dirty) return;
  const protection = protectionOf();
  try {
    const data = await thesisFileData(project, protection);
    // Protection changed while sealing: whoever changed it writes the copy and the file.
    if (protectionOf() !== protection) return;
    let writeBack = filePath !== null && isHost();
    if (writeBack && !protection && !(await mayWritePlainOver(filePath!))) {
      console.warn('Scrittura in chiaro rifiutata: il file della tesi è protetto da password.');
      writeBack = false;
    }
    if (protectionOf() !== protection) return;
    if (writeBack && hasByteTransport()) {
      // Sent once: the host writes the same bytes as the safety copy and as the file.
      rememberCopyPath(filePath);
      await invokeBytes('write_file', { path: filePath, autosave: true }, bodyOf(data));
    } else {
      await writeSafetyCopy(data, filePath);
      if (writeBack)
        await saveFile({
          path: filePath,
          defaultName: defaultThesisFileName(project.meta.title),
          filters: [thesisFilter],
          data,
          mime: 'application/json',
        });
    }
    if (writeBack && filePath) {
      noteWritten(filePath, protection !== null);
      const now = useThesis.getState();
      if (now.project === project && now.filePath === filePath) now.markSaved();
    }
    backgroundFailureShown = false;
  } catch (error) {
    backgroundWriteFailed(error);
  }
}

/**
 * Runs the safety copy while a thesis is open and dirty: 2 seconds after the last change,
 * and at most 5 seconds after the first unsaved one, so that typing without pause is saved
 * too; at once when the page unloads with a dirty thesis. Only changes of the thesis arm
 * the timer, never a write itself: changes made while a write runs start the next wait
 * when it ends. Answers the uninstaller.
 */
export function installAutosave(): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let firstChangeAt: number | null = null;
  let lastChangeAt = 0;
  let running = false;
  const stopTimer = () => {
    if (timer) clearTimeout(timer);
    timer = null;
  };
  const arm = () => {
    stopTimer();
    if (running || firstChangeAt === null) return;
    const due = Math.min(lastChangeAt + autosaveDelay, firstChangeAt + autosaveMaxWait);
    timer = setTimeout(() => void fire(), Math.max(0, due - Date.now()));
  };
  const fire = async () => {
    timer = null;
    firstChangeAt = null;
    running = true;
    try {
      await runAutosave();
    } finally {
      running = false;
    }
    if (useThesis.getState().dirty) arm();
    else firstChangeAt = null;
  };
  const changed = () => {
    const { project, dirty } = useThesis.getState();
    if (!project || !dirty) {
      firstChangeAt = null;
      stopTimer();
      return;
    }
    const now = Date.now();
    firstChangeAt ??= now;
    lastChangeAt = now;
    arm();
  };
  let stopWarming: () => void = () => {};
  const unsubscribe = useThesis.subscribe((state, previous) => {
    if (state.session !== previous.session) {
      // A thesis was opened: prepare its file text in small steps, before the first save needs it.
      stopWarming();
      if (state.project) stopWarming = warmThesisFile(state.project, hasByteTransport());
    }
    if (state.project !== previous.project || state.dirty !== previous.dirty || state.filePath !== previous.filePath) changed();
  });
  changed();
  const onUnload = (event: BeforeUnloadEvent) => {
    flushPendingEdits();
    const { project, filePath, dirty } = useThesis.getState();
    if (!project || !dirty) return;
    void autosaveWrite(project, filePath, protectionOf()).catch((error) =>
      console.warn('Copia automatica non riuscita:', messageOf(error)),
    );
    if (!isHost()) event.preventDefault();
  };
  const hasWindow = typeof window !== 'undefined';
  if (hasWindow) window.addEventListener('beforeunload', onUnload);
  return () => {
    unsubscribe();
    stopWarming();
    stopTimer();
    if (hasWindow) window.removeEventListener('beforeunload', onUnload);
  };
}
