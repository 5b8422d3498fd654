// What only the chapter editor can do, as entries of the action table. They act on the active
// editor, so one registration serves every mounted editor; the first to mount registers them
// and the last to unmount takes them out.
import type { Editor } from '@tiptap/core';
import { flushSync } from 'react-dom';
import { registerActions, type Action, type ActionContext } from '../state/actions';
import { notify } from '../state/notices';
import { openExternal } from '../storage/fileops';
import { markText, t } from '../text/i18n';
import { flushActiveEditor, getActiveEditor } from './activeeditor';
import { insertBookmark, insertFootnote, removeLink } from './editing';
import { focusNoteBox } from './PageNotes';

const noteRetryMs = 50;
const noteWaitMs = 2000;

/** The selection part of the action context, read from the active editor. */
export function editorSelection(
  editor: Editor | null = getActiveEditor(),
): Pick<ActionContext, 'hasSelection' | 'onLink' | 'selectionText'> {
  if (!editor) return { hasSelection: false, onLink: false, selectionText: '' };
  const { from, to, empty } = editor.state.selection;
  return { hasSelection: !empty, onLink: editor.isActive('link'), selectionText: editor.state.doc.textBetween(from, to, '\n') };
}

function editable(): Editor | null {
  const editor = getActiveEditor();
  return editor && editor.isEditable ? editor : null;
}

function footnote(): void {
  const editor = editable();
  if (!editor) return;
  const id = insertFootnote(editor);
  // Store and render at once, so the note's text box exists and takes the very next key.
  flushSync(() => flushActiveEditor());
  if (!id) return;
  revealNoteBox(id);
}

/**
 * Scrolls to the new note's text box and focuses it. The first note of a chapter also
 * creates the notes area under the page, which may render a little later: wait for it.
 */
function revealNoteBox(id: string, deadline = Date.now() + noteWaitMs): void {
  if (focusNoteBox(document, id)) return;
  if (Date.now() < deadline) setTimeout(() => revealNoteBox(id, deadline), noteRetryMs);
}

/** The clipboard's HTML when it has some, else its plain text; throws when it cannot be read. */
async function readClipboard(): Promise<{ html: string } | { text: string }> {
  const items = await navigator.clipboard.read().catch(() => null);
  if (!items) return { text: await navigator.clipboard.readText() };
  for (const item of items) {
    if (item.types.includes('text/html')) return { html: await (await item.getType('text/html')).text() };
  }
  for (const item of items) {
    if (item.types.includes('text/plain')) return { text: await (await item.getType('text/plain')).text() };
  }
  return { text: '' };
}

/**
 * "Incolla" from the menu: the clipboard goes through the editor's own paste handling, so
 * rich content keeps its formatting and passes the one sanitiser like Ctrl+V.
 */
async function paste(): Promise<void> {
  const editor = editable();
  if (!editor) return;
  try {
    const content = await readClipboard();
    editor.commands.focus();
    if ('html' in content) editor.view.pasteHTML(content.html);
    else editor.view.pasteText(content.text);
  } catch {
    notify(t('Per incollare usa {k}', { k: /mac/i.test(navigator.platform) ? '⌘V' : 'Ctrl+V' }), 'warn');
  }
}

/** Runs `change` on the active editor, if there is one. */
const onEditor = (change: (editor: Editor) => void) => () => {
  const editor = getActiveEditor();
  if (editor) change(editor);
};

const notFrozen = (context: ActionContext) => !context.frozen;

export const editorActions: readonly Action[] = [
  {
    id: 'cut',
    label: markText('Taglia'),
    shortcut: { key: 'x', native: true },
    when: (c) => c.hasSelection && !c.frozen,
    perform: onEditor((editor) => {
      editor.commands.focus();
      document.execCommand('cut');
    }),
  },
  {
    id: 'copy',
    label: markText('Copia'),
    shortcut: { key: 'c', native: true },
    when: (c) => c.hasSelection,
    perform: onEditor((editor) => {
      editor.commands.focus();
      document.execCommand('copy');
    }),
  },
  { id: 'paste', label: markText('Incolla'), shortcut: { key: 'v', native: true }, when: notFrozen, perform: () => void paste() },
  {
    id: 'selectAll',
    label: markText('Seleziona tutto'),
    shortcut: { key: 'a', native: true },
    perform: onEditor((editor) => editor.chain().focus().selectAll().run()),
  },
  {
    id: 'bold',
    label: markText('Grassetto'),
    shortcut: { key: 'b', native: true },
    when: notFrozen,
    perform: onEditor((editor) => editor.chain().focus().toggleBold().run()),
  },
  {
    id: 'italic',
    label: markText('Corsivo'),
    shortcut: { key: 'i', native: true },
    when: notFrozen,
    perform: onEditor((editor) => editor.chain().focus().toggleItalic().run()),
  },
  {
    id: 'underline',
    label: markText('Sottolineato'),
    shortcut: { key: 'u', native: true },
    when: notFrozen,
    perform: onEditor((editor) => editor.chain().focus().toggleUnderline().run()),
  },
  {
    id: 'openLink',
    label: markText('Apri il link'),
    when: (c) => c.onLink,
    perform: onEditor((editor) => {
      const href = editor.getAttributes('link').href;
      if (typeof href === 'string' && href) void openExternal(href);
    }),
  },
  {
    id: 'removeLink',
    label: markText('Rimuovi link'),
    when: (c) => c.onLink && !c.frozen,
    perform: onEditor((editor) => removeLink(editor)),
  },
  {
    id: 'footnote',
    label: markText('Nota a piè di pagina'),
    caption: markText('Nota'),
    shortcut: { key: 'n', shift: true },
    when: (c) => c.thesisOpen && !c.frozen,
    perform: footnote,
  },
  {
    id: 'bookmark',
    label: markText('Segnalibro qui…'),
    when: notFrozen,
    perform: onEditor((editor) => {
      const { from, to } = editor.state.selection;
      const answer = window.prompt(
        t('Nome del segnalibro (es. «Definizione di mobilità dolce»):'),
        editor.state.doc.textBetween(from, to, ' ').slice(0, 60),
      );
      insertBookmark(editor, answer);
    }),
  },
];

let holders = 0;
let unregister: (() => void) | null = null;

/** Registers the editor's actions while at least one editor holds them; answers the release. */
export function holdEditorActions(): () => void {
  if (holders++ === 0) unregister = registerActions(editorActions);
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holders === 0) {
      unregister?.();
      unregister = null;
    }
  };
}
