// Helpers the window's actions share, and the seam through which side panels reach the editor.
import { useThesis } from '../state/thesisStore';
import { useWindow, type PanelName } from '../state/windowStore';

const project = () => useThesis.getState();
const view = () => useWindow.getState();

export function openSettings(tab = 'tesi'): void {
  if (project().project) view().openDialog('settings', { tab });
  else view().openDialog('appSettings');
}

export function togglePanel(name: PanelName): void {
  const state = view();
  state.setPanel(state.panel === name ? null : name);
}

/** What the side panels ask of the open editor; the editor installs it when it mounts. */
export interface EditorActions {
  /** Inserts one paragraph per line at the cursor. */
  insertParagraphs(lines: string[]): void;
  /** Links the selection to `url`, or inserts `title` linked to it followed by a space. */
  insertLink(url: string, title: string): void;
}

let editorActions: EditorActions | null = null;

export function setEditorActions(actions: EditorActions | null): void {
  editorActions = actions;
}

export function currentEditorActions(): EditorActions | null {
  return editorActions;
}
