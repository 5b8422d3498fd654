// The window's keyboard shortcuts as data: keys, condition and the action's name.

export type ShortcutAction =
  | 'settings'
  | 'toggleAssistant'
  | 'save'
  | 'saveAs'
  | 'open'
  | 'export'
  | 'print'
  | 'link'
  | 'toggleFocus'
  | 'cite'
  | 'footnote'
  | 'readAloud'
  | 'dictation';

interface Shortcut {
  key: string; // KeyboardEvent.key, lower-cased
  shift: boolean;
  needsThesis: boolean;
  action: ShortcutAction;
}

export const shortcuts: readonly Shortcut[] = [
  { key: ',', shift: false, needsThesis: false, action: 'settings' },
  { key: 'a', shift: true, needsThesis: true, action: 'toggleAssistant' },
  { key: 's', shift: false, needsThesis: true, action: 'save' },
  { key: 's', shift: true, needsThesis: true, action: 'saveAs' },
  { key: 'o', shift: false, needsThesis: false, action: 'open' },
  { key: 'e', shift: false, needsThesis: true, action: 'export' },
  { key: 'p', shift: false, needsThesis: true, action: 'print' },
  { key: 'k', shift: false, needsThesis: true, action: 'link' },
  { key: 'f', shift: true, needsThesis: true, action: 'toggleFocus' },
  { key: 'c', shift: true, needsThesis: true, action: 'cite' },
  { key: 'n', shift: true, needsThesis: true, action: 'footnote' },
  { key: 'l', shift: true, needsThesis: true, action: 'readAloud' },
  { key: 'd', shift: true, needsThesis: true, action: 'dictation' },
];

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function isMac(platform: string = typeof navigator === 'undefined' ? '' : navigator.platform): boolean {
  return /mac/i.test(platform);
}

/** The action a key press asks for, or null. Ctrl on Windows and Linux, Cmd on macOS. */
export function matchShortcut(press: KeyPress, thesisOpen: boolean, mac = isMac()): ShortcutAction | null {
  const command = mac ? press.metaKey : press.ctrlKey;
  if (!command || press.altKey) return null;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  const found = shortcuts.find((s) => s.key === key && s.shift === press.shiftKey);
  if (!found || (found.needsThesis && !thesisOpen)) return null;
  return found.action;
}

/** "Ctrl+S", "Ctrl+⇧A"; "⌘S" on macOS. */
export function shortcutLabel(action: ShortcutAction, mac = isMac()): string {
  const found = shortcuts.find((s) => s.action === action);
  if (!found) return '';
  const key = `${found.shift ? '⇧' : ''}${found.key.toUpperCase()}`;
  return mac ? `⌘${key}` : `Ctrl+${key}`;
}
