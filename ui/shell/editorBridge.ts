// Connects the shell's shortcuts, panels and context menu to the open chapter editor.
import { flushActiveEditor, getActiveEditor } from '../editor/activeeditor';
import { applyLink, insertBookmark, insertFootnote, removeLink } from '../editor/editing';
import { focusNoteBox } from '../editor/PageNotes';
import { flushSync } from 'react-dom';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { openExternal } from '../storage/fileops';
import { editorCommands, setEditorActions } from './actions';
import { setEditorMenu } from './ContextMenu';
import { t } from '../text/i18n';

const noteFocusDelayMs = 60;

function editable() {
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
  focusNoteBox(document, id);
  // The notes under the page may still be catching up with the store: try once more.
  setTimeout(() => {
    if (!document.activeElement?.closest?.('[data-note]')) focusNoteBox(document, id);
  }, noteFocusDelayMs);
}

function notYet(): void {
  notify(t('In arrivo: questa funzione sarà disponibile in una prossima versione di Velmar.'), 'warn');
}

async function pasteText(): Promise<void> {
  const editor = editable();
  if (!editor) return;
  try {
    const text = await navigator.clipboard.readText();
    editor.chain().focus().insertContent(text).run();
  } catch {
    notify(t('Per incollare usa {k}', { k: /mac/i.test(navigator.platform) ? '⌘V' : 'Ctrl+V' }), 'warn');
  }
}

/** Installs the bridges; answers the uninstaller. */
export function installEditorBridge(): () => void {
  editorCommands.footnote = footnote;
  editorCommands.readAloud = notYet;
  editorCommands.dictation = notYet;
  setEditorActions({
    insertParagraphs(lines) {
      const editor = editable();
      if (!editor || lines.length === 0) return;
      editor
        .chain()
        .focus()
        .insertContent(lines.map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] })))
        .run();
    },
    insertLink(url, title) {
      const editor = editable();
      if (editor) applyLink(editor, url, title);
    },
  });
  setEditorMenu({
    context() {
      const editor = getActiveEditor();
      if (!editor) return { hasSelection: false, onLink: false, selectionText: '' };
      const { from, to, empty } = editor.state.selection;
      return { hasSelection: !empty, onLink: editor.isActive('link'), selectionText: editor.state.doc.textBetween(from, to, '\n') };
    },
    run(id) {
      const editor = getActiveEditor();
      if (!editor) return;
      switch (id) {
        case 'cut':
        case 'copy':
          editor.commands.focus();
          document.execCommand(id);
          break;
        case 'paste':
          void pasteText();
          break;
        case 'selectAll':
          editor.chain().focus().selectAll().run();
          break;
        case 'bold':
          editor.chain().focus().toggleBold().run();
          break;
        case 'italic':
          editor.chain().focus().toggleItalic().run();
          break;
        case 'underline':
          editor.chain().focus().toggleUnderline().run();
          break;
        case 'openLink': {
          const href = editor.getAttributes('link').href;
          if (typeof href === 'string' && href) void openExternal(href);
          break;
        }
        case 'editLink':
        case 'addLink':
          useWindow.getState().openDialog('link');
          break;
        case 'removeLink':
          removeLink(editor);
          break;
        case 'footnote':
          footnote();
          break;
        case 'bookmark': {
          const { from, to } = editor.state.selection;
          const answer = window.prompt(t('Nome del segnalibro (es. «Definizione di mobilità dolce»):'), editor.state.doc.textBetween(from, to, ' ').slice(0, 60));
          insertBookmark(editor, answer);
          break;
        }
        default:
          notYet();
      }
    },
  });
  return () => {
    delete editorCommands.footnote;
    delete editorCommands.readAloud;
    delete editorCommands.dictation;
    setEditorActions(null);
    setEditorMenu(null);
  };
}
