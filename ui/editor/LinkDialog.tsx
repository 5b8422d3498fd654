import { useMemo, useState, type FormEvent } from 'react';
import { getMarkRange } from '@tiptap/core';
import { getActiveEditor } from './activeeditor';
import { applyLink, removeLink } from './editing';
import { Dialog } from '../storage/Dialog';
import type { EditorHost } from './types';
import { t } from '../text/i18n';

export interface LinkDialogProps {
  host: EditorHost;
  onClose(): void;
}

/** "Inserisci link" / "Modifica link". */
export function LinkDialog({ host, onClose }: LinkDialogProps) {
  const initial = useMemo(() => {
    const editor = getActiveEditor();
    if (!editor) return { editing: false, href: '', text: '', showText: true };
    const { state } = editor;
    const editing = editor.isActive('link');
    const href = editing ? String(editor.getAttributes('link').href ?? '') : '';
    const { from, to, empty } = state.selection;
    let text = state.doc.textBetween(from, to, ' ');
    if (editing && empty) {
      const range = getMarkRange(state.selection.$from, state.schema.marks.link);
      if (range) text = state.doc.textBetween(range.from, range.to, ' ');
    }
    return { editing, href, text, showText: empty && !editing };
  }, []);
  const [href, setHref] = useState(initial.href);
  const [text, setText] = useState(initial.text);
  const resources = host.resources();

  const apply = (event?: FormEvent) => {
    event?.preventDefault();
    const editor = getActiveEditor();
    if (editor) applyLink(editor, href, initial.showText ? text : '');
    onClose();
  };
  const remove = () => {
    const editor = getActiveEditor();
    if (editor) removeLink(editor);
    onClose();
  };

  return (
    <Dialog title={initial.editing ? t('Modifica link') : t('Inserisci link')} onClose={onClose}>
      <form onSubmit={apply}>
        <label>
          {t('Indirizzo (URL)')}
          <input autoFocus type="text" value={href} placeholder="https://…" onChange={(e) => setHref(e.target.value)} />
        </label>
        {initial.showText && (
          <label>
            {t('Testo del link')}
            <input type="text" value={text} placeholder={t('Facoltativo')} onChange={(e) => setText(e.target.value)} />
          </label>
        )}
        {resources.length > 0 && (
          <label>
            {t('Oppure scegli tra le risorse salvate')}
            <select
              value=""
              onChange={(e) => {
                const resource = resources.find((r) => r.id === e.target.value);
                if (!resource) return;
                setHref(resource.url);
                if (text.trim() === '') setText(resource.title);
              }}
            >
              <option value="" />
              {resources.map((resource) => (
                <option key={resource.id} value={resource.id}>
                  {resource.title || resource.url}
                </option>
              ))}
            </select>
          </label>
        )}
        <div className="dialog-buttons">
          {initial.editing && (
            <button type="button" onClick={remove}>
              {t('Rimuovi link')}
            </button>
          )}
          <button type="submit">{t('Applica')}</button>
        </div>
      </form>
    </Dialog>
  );
}
