import type { EditorHost } from './types';

// What the node views of one chapter editor share: the host, the platform's key name, and a
// registry so that views can be refreshed when the thesis data they show changes.

export interface RefreshableView {
  refresh(): void;
}

export interface ViewContext {
  host: EditorHost;
  isApple: boolean;
  /** Id of the chapter being edited (for its notes in the notes index). */
  chapterId(): string;
  /** Scrolls to the text box of a footnote under the page and focuses it. */
  focusNote(id: string): void;
  views: Set<RefreshableView>;
}

export function isApplePlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /Mac|iPhone|iPad|iPod/i.test(navigator.platform || navigator.userAgent);
}

/** "⌘" on Apple platforms, "Ctrl" elsewhere. */
export function modKeyName(isApple: boolean): string {
  return isApple ? '⌘' : 'Ctrl';
}

/** A shortcut label: "⌘K" on Apple platforms, "Ctrl+K" elsewhere; "⇧" stands for Shift. */
export function shortcutLabel(isApple: boolean, key: string, shift = false): string {
  return isApple ? `${shift ? '⇧' : ''}⌘${key}` : `Ctrl+${shift ? '⇧' : ''}${key}`;
}
