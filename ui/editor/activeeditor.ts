import type { Editor } from '@tiptap/core';

// The one chapter editor that commands act on, and the function that stores its pending
// edits at once (before footnote insertion, export, printing and saving).

export interface ActiveEditor {
  editor: Editor;
  flush(): void;
}

let active: ActiveEditor | null = null;

export function setActiveEditor(entry: ActiveEditor | null): void {
  active = entry;
}

/** Clears the slot only if it still holds this entry. */
export function releaseActiveEditor(entry: ActiveEditor): void {
  if (active === entry) active = null;
}

export function getActiveEditor(): Editor | null {
  return active && !active.editor.isDestroyed ? active.editor : null;
}

/** Stores the active editor's pending edits now; does nothing without one. */
export function flushActiveEditor(): void {
  active?.flush();
}
