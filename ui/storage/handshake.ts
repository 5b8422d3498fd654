// The two host handshakes about files: the request to close the window, and thesis files
// handed over by the system or by a second launch.

import { create } from 'zustand';
import { invoke, isHost, listen } from '../bridge/bridge';
import { useThesis } from '../state/thesisStore';
import { flushPendingEdits, openThesis, saveThesis } from './thesisFiles';

export interface CloseRequestState {
  /** The "Salvare le modifiche?" dialog is showing. */
  open: boolean;
  /** "Salva" is running. */
  saving: boolean;
}

export const closeRequestStore = create<CloseRequestState>()(() => ({ open: false, saving: false }));

function confirmExit(): Promise<void> {
  return invoke('confirm_exit').then(
    () => undefined,
    (error) => console.warn('Chiusura non confermata:', error instanceof Error ? error.message : String(error)),
  );
}

/** Answers the host's close request: exits at once when nothing is unsaved, else asks. */
export async function handleCloseRequest(): Promise<void> {
  flushPendingEdits();
  const { project, dirty } = useThesis.getState();
  if (!project || !dirty) {
    await confirmExit();
    return;
  }
  closeRequestStore.setState({ open: true, saving: false });
}

/** "Non salvare". */
export function closeWithoutSaving(): Promise<void> {
  closeRequestStore.setState({ open: false, saving: false });
  return confirmExit();
}

/** "Annulla": the program stays open. */
export function cancelClose(): void {
  closeRequestStore.setState({ open: false, saving: false });
}

/** "Salva": exits only when the save succeeded. */
export async function saveAndClose(): Promise<void> {
  if (closeRequestStore.getState().saving) return;
  closeRequestStore.setState({ saving: true });
  const saved = await saveThesis();
  if (!saved) {
    closeRequestStore.setState({ saving: false });
    return;
  }
  closeRequestStore.setState({ open: false, saving: false });
  await confirmExit();
}

/** Listens for the host's close requests. Answers the uninstaller. */
export function installCloseHandshake(): () => void {
  if (!isHost()) return () => {};
  return listen('velmar://close-requested', () => {
    void handleCloseRequest();
  });
}

let collecting = false;

/** Collects the handed-over files and opens the last one; ignored while one is being handled. */
export async function collectOpenFiles(): Promise<void> {
  if (collecting) return;
  collecting = true;
  try {
    const paths = await invoke<string[]>('take_open_files');
    if (Array.isArray(paths) && paths.length > 0) await openThesis(paths[paths.length - 1]);
  } catch (error) {
    console.warn('File consegnati non letti:', error instanceof Error ? error.message : String(error));
  } finally {
    collecting = false;
  }
}

/** Listens for handed-over files and collects those already waiting. Answers the uninstaller. */
export function installOpenFiles(): () => void {
  if (!isHost()) return () => {};
  const stop = listen('velmar://open-files', () => {
    void collectOpenFiles();
  });
  void collectOpenFiles();
  return stop;
}
