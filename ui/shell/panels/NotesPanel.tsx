import { ArrowDownToLine, Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useThesis } from '../../state/thesisStore';
import { notify } from '../../state/notices';
import type { Note } from '../../model/types';
import { currentEditorActions } from '../actions';
import { dateLocale, t } from '../../text/i18n';
import { noteParagraphs } from './panelModel';

export const noteDragType = 'application/x-velmar-note';

function NoteItem({ note }: { note: Note }) {
  const [editing, setEditing] = useState<string | null>(null);
  const { updateNote, removeNote } = useThesis.getState();
  const insert = () => {
    const editor = currentEditorActions();
    if (!editor) {
      notify(t('Apri un capitolo per inserire l’appunto.'), 'warn');
      return;
    }
    editor.insertParagraphs(noteParagraphs(note.text));
    updateNote(note.id, { used: true });
  };
  const date = new Date(note.createdAt).toLocaleDateString(dateLocale(), { day: 'numeric', month: 'short' });
  if (editing !== null) {
    return (
      <li className="panel-item">
        <textarea rows={4} value={editing} onChange={(e) => setEditing(e.target.value)} autoFocus />
        <div className="button-row">
          <button
            type="button"
            onClick={() => {
              updateNote(note.id, { text: editing });
              setEditing(null);
            }}
          >
            {t('Salva')}
          </button>
          <button type="button" onClick={() => setEditing(null)}>
            {t('Annulla')}
          </button>
        </div>
      </li>
    );
  }
  return (
    <li
      className="panel-item"
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(noteDragType, note.id);
        event.dataTransfer.setData('text/plain', note.text);
        event.dataTransfer.effectAllowed = 'copy';
      }}
    >
      <p className="panel-item-text">{note.text}</p>
      <span className="panel-item-meta">
        {date}
        {note.used && ` · ${t('inserito')}`}
      </span>
      <span className="panel-item-tools">
        <button
          type="button"
          className="icon-button"
          onClick={insert}
          aria-label={t('Inserisci nel testo')}
          title={t('Inserisci nel testo')}
        >
          <ArrowDownToLine size={15} />
        </button>
        <button
          type="button"
          className="icon-button"
          onClick={() => setEditing(note.text)}
          aria-label={t('Modifica')}
          title={t('Modifica')}
        >
          <Pencil size={15} />
        </button>
        <button type="button" className="icon-button" onClick={() => removeNote(note.id)} aria-label={t('Elimina')} title={t('Elimina')}>
          <Trash2 size={15} />
        </button>
      </span>
    </li>
  );
}

export function NotesPanel() {
  const notes = useThesis((s) => s.project?.notes ?? []);
  const addNote = useThesis((s) => s.addNote);
  const [draft, setDraft] = useState('');
  const [showUsed, setShowUsed] = useState(false);
  const used = notes.filter((n) => n.used).length;
  const shown = notes.filter((n) => showUsed || !n.used);
  const add = () => {
    if (!draft.trim()) return;
    addNote(draft.trim());
    setDraft('');
  };
  return (
    <div className="panel">
      <textarea
        rows={3}
        value={draft}
        placeholder={t('Scrivi un appunto, un’idea, una citazione da inserire più avanti…')}
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            add();
          }
        }}
      />
      <button type="button" className="primary" disabled={!draft.trim()} onClick={add}>
        {t('Aggiungi appunto')}
      </button>
      <p className="hint">
        {t('Trascina un appunto nel testo, oppure usa')} <ArrowDownToLine size={13} aria-label={t('Inserisci nel testo')} />{' '}
        {t('per inserirlo dove si trova il cursore.')}
      </p>
      {used > 0 && (
        <label className="switch">
          <input type="checkbox" checked={showUsed} onChange={(e) => setShowUsed(e.target.checked)} />
          <span>{t('Mostra anche quelli già inseriti ({n})', { n: used })}</span>
        </label>
      )}
      {shown.length === 0 ? (
        <p className="hint">{t('Nessun appunto. Quelli inseriti nel testo vengono nascosti automaticamente.')}</p>
      ) : (
        <ul className="panel-list">
          {shown.map((note) => (
            <NoteItem key={note.id} note={note} />
          ))}
        </ul>
      )}
    </div>
  );
}
