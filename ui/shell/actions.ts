// What the shortcuts, the sidebar and the menus do, in one place.
import { useThesis } from '../state/thesisStore';
import { useWindow, type PanelName } from '../state/windowStore';
import { flushPendingEdits, openThesis, saveThesis } from '../storage/thesisFiles';
import type { ShortcutAction } from './shortcuts';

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

/** Runs a window shortcut's action. */
export function runShortcut(action: ShortcutAction): void {
  const state = view();
  switch (action) {
    case 'settings':
      openSettings('tesi');
      break;
    case 'toggleAssistant':
      togglePanel('assistant');
      break;
    case 'save':
      void saveThesis('save');
      break;
    case 'saveAs':
      void saveThesis('saveAs');
      break;
    case 'open':
      void openThesis();
      break;
    case 'export':
      flushPendingEdits();
      state.openDialog('export');
      break;
    case 'print':
      flushPendingEdits();
      state.openDialog('print');
      break;
    case 'link':
      state.openDialog('link');
      break;
    case 'toggleFocus':
      state.toggleFocus();
      break;
    case 'cite':
      state.openDialog('cite');
      break;
    case 'footnote':
    case 'readAloud':
    case 'dictation':
      editorCommands[action]?.();
      break;
  }
}

/** Commands the editor and the voice features install when they are mounted. */
export const editorCommands: Partial<Record<'footnote' | 'readAloud' | 'dictation', () => void>> = {};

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
