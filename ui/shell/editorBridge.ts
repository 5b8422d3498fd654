// Connects the side panels to the open chapter editor. Menus and shortcuts reach it through
// the action table, where the editor registers its own actions.
import { getActiveEditor } from '../editor/activeeditor';
import { applyLink } from '../editor/editing';
import { setEditorActions } from './actions';

function editable() {
  const editor = getActiveEditor();
  return editor && editor.isEditable ? editor : null;
}

/** Installs the bridge; answers the uninstaller. */
export function installEditorBridge(): () => void {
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
  return () => {
    setEditorActions(null);
  };
}
