import { useLayoutEffect, useRef } from 'react';
import { useEditorState } from '@tiptap/react';
import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { deleteNodeById, selectNodeById } from './editing';
import { useHostVersion } from './useHostVersion';
import type { ChapterNote, EditorHost } from './types';
import type { TextRun } from '../model/types';
import { t } from '../text/i18n';

/** Scrolls the text box of a footnote under the page to the centre and focuses it; false while it is not there. */
export function focusNoteBox(root: ParentNode | null, id: string): boolean {
  const row = root?.querySelector<HTMLElement>(`[data-note="${CSS.escape(id)}"]`);
  const box = row?.querySelector<HTMLTextAreaElement>('textarea');
  if (!row || !box) return false;
  row.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
  box.focus({ preventScroll: true });
  return true;
}

function Runs({ runs }: { runs: readonly TextRun[] }) {
  return <>{runs.map((run, i) => (run.italic ? <i key={i}>{run.text}</i> : <span key={i}>{run.text}</span>))}</>;
}

/** Fits a text box's height to its content. */
function fitHeight(box: HTMLTextAreaElement): void {
  box.style.height = 'auto';
  box.style.height = `${box.scrollHeight}px`;
}

/**
 * Fits all note boxes at once: every write first, then every read, so a chapter with many
 * notes costs one layout instead of one per box.
 */
function fitAll(section: HTMLElement): void {
  const boxes = Array.from(section.querySelectorAll('textarea'));
  for (const box of boxes) box.style.height = 'auto';
  const heights = boxes.map((box) => box.scrollHeight);
  boxes.forEach((box, i) => (box.style.height = `${heights[i]}px`));
}

/** A one-row text box that grows to fit what it holds. */
function GrowingBox({ value, readOnly, onChange }: { value: string; readOnly: boolean; onChange(value: string): void }) {
  return (
    <textarea
      rows={1}
      value={value}
      readOnly={readOnly}
      placeholder={t('Testo della nota…')}
      onChange={(event) => {
        onChange(event.target.value);
        fitHeight(event.target);
      }}
    />
  );
}

const textsByDoc = new WeakMap<PMNode, Record<string, string>>();

/**
 * Texts of the footnotes in the editor, by id (the live values, ahead of the notes index).
 * Kept per document, so transactions that only move the selection cost nothing.
 */
function footnoteTexts(editor: Editor): Record<string, string> {
  const { doc } = editor.state;
  const cached = textsByDoc.get(doc);
  if (cached) return cached;
  const texts: Record<string, string> = {};
  doc.descendants((node) => {
    if (node.type.name === 'footnote' && node.attrs.id) texts[node.attrs.id as string] = String(node.attrs.text ?? '');
    return node.isBlock;
  });
  // Same texts as before: hand back the previous object, so nothing downstream re-runs.
  const previous = lastTexts.get(editor);
  const result = previous && sameTexts(previous, texts) ? previous : texts;
  lastTexts.set(editor, result);
  textsByDoc.set(doc, result);
  return result;
}

const lastTexts = new WeakMap<Editor, Record<string, string>>();

function sameTexts(a: Record<string, string>, b: Record<string, string>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

export interface PageNotesProps {
  editor: Editor;
  host: EditorHost;
  chapterId: string;
}

/** "Note del capitolo": the chapter's footnotes and note-style citations under the page. */
export function PageNotes({ editor, host, chapterId }: PageNotesProps) {
  useHostVersion(host);
  const notes: readonly ChapterNote[] = host.notesIndex().byChapter[chapterId] ?? [];
  const live = useEditorState({
    editor,
    selector: ({ editor: e }) => (notes.length ? { texts: footnoteTexts(e), editable: e.isEditable } : null),
    equalityFn: (a, b) => a === b || (a !== null && b !== null && a.texts === b.texts && a.editable === b.editable),
  });
  const sectionRef = useRef<HTMLElement>(null);
  const texts = live?.texts;
  useLayoutEffect(() => {
    if (sectionRef.current) fitAll(sectionRef.current);
  }, [texts, notes.length]);
  if (notes.length === 0) return null;
  const editable = live?.editable ?? false;

  const goTo = (id: string) => {
    if (selectNodeById(editor, id)) editor.commands.focus(undefined, { scrollIntoView: true });
  };
  const setText = (id: string, text: string) => {
    const { doc } = editor.state;
    doc.descendants((node, pos) => {
      if (node.type.name !== 'footnote' || node.attrs.id !== id) return node.isBlock;
      editor.view.dispatch(editor.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, text }));
      return false;
    });
  };

  return (
    <section className="page-notes" aria-label={t('Note del capitolo')} ref={sectionRef}>
      <h4 className="page-notes-title">{t('Note del capitolo')}</h4>
      {notes.map((note) => (
        <div key={note.id} className="page-note" data-note={note.id}>
          <button type="button" className="page-note-number" title={t('Vai al richiamo nel testo')} onClick={() => goTo(note.id)}>
            {note.number}
          </button>
          {note.kind === 'footnote' ? (
            <GrowingBox value={live?.texts[note.id] ?? ''} readOnly={!editable} onChange={(text) => setText(note.id, text)} />
          ) : (
            <div
              className="page-note-cite"
              title={t('Doppio clic per cambiare fonte o pagina')}
              onDoubleClick={() => host.openDialog({ name: 'cite', citeId: note.id })}
            >
              <Runs runs={note.text} />
            </div>
          )}
          <span className="page-note-tools">
            <button type="button" onClick={() => goTo(note.id)}>
              {t('Vai al richiamo')}
            </button>
            {editable && (
              <button type="button" onClick={() => deleteNodeById(editor, note.id)}>
                {t('Elimina la nota')}
              </button>
            )}
          </span>
        </div>
      ))}
    </section>
  );
}
