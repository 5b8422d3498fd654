import { Extension } from '@tiptap/core';
import { NodeSelection, Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';

// Pages of attached PDF documents are shown as they are: while one is selected (alone or
// inside a range) only moving, selecting, copying and undoing get through. Removing a page
// goes through its own button.

export const pdfPageLockKey = new PluginKey('pdfPageLock');

const PASSING_KEYS = new Set([
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'Shift',
  'Alt',
  'Control',
  'Meta',
  'Escape',
  'Tab',
  'CapsLock',
]);
const PASSING_WITH_MOD = new Set(['c', 'a', 'z', 'y']);

/** True when the selection is an attachment page or a non-empty range holding one. */
export function selectionHoldsPdfPage(state: EditorState): boolean {
  const { selection } = state;
  if (selection instanceof NodeSelection) return selection.node.type.name === 'pdfPage';
  if (selection.empty) return false;
  let found = false;
  state.doc.nodesBetween(selection.from, selection.to, (node) => {
    if (found) return false;
    if (node.type.name === 'pdfPage') found = true;
    return !found;
  });
  return found;
}

/** Whether a key press may act on a selection that holds an attachment page. */
export function keyPassesLock(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  if (PASSING_KEYS.has(event.key)) return true;
  return (event.ctrlKey || event.metaKey) && PASSING_WITH_MOD.has(event.key.toLowerCase());
}

export const PdfPageLock = Extension.create({
  name: 'pdfPageLock',
  // Ahead of every key map and paste handler.
  priority: 1100,

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: pdfPageLockKey,
        props: {
          handleKeyDown: (view, event) => selectionHoldsPdfPage(view.state) && !keyPassesLock(event),
          handleTextInput: (view) => selectionHoldsPdfPage(view.state),
          handlePaste: (view) => selectionHoldsPdfPage(view.state),
          handleDOMEvents: {
            cut: (view, event) => {
              if (!selectionHoldsPdfPage(view.state)) return false;
              event.preventDefault();
              return true;
            },
            beforeinput: (view, event) => {
              if (!selectionHoldsPdfPage(view.state)) return false;
              const type = (event as InputEvent).inputType ?? '';
              if (type === 'historyUndo' || type === 'historyRedo') return false;
              event.preventDefault();
              return true;
            },
          },
        },
      }),
    ];
  },
});
