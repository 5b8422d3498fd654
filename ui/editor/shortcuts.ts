// The application key bindings that act on the editor. The main window listens on the window
// and runs the action this names.

export type EditorShortcut = 'link' | 'cite' | 'footnote' | 'toggleFocus' | 'leaveFocus';

export function matchEditorShortcut(
  event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>,
  isApple: boolean,
  dialogOpen: boolean,
): EditorShortcut | null {
  if (event.key === 'Escape' && !dialogOpen) return 'leaveFocus';
  const mod = isApple ? event.metaKey : event.ctrlKey;
  if (!mod || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (!event.shiftKey && key === 'k') return 'link';
  if (event.shiftKey && key === 'c') return 'cite';
  if (event.shiftKey && key === 'n') return 'footnote';
  if (event.shiftKey && key === 'f') return 'toggleFocus';
  return null;
}
