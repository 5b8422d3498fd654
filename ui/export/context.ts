// The export context: everything one export needs besides the view itself, computed once.

import { computeOutline } from '../model/outline';
import { buildNotesIndex } from '../citations/notesindex';
import type { Attachment, ImageRecord, IndexedNote, NotesIndex, Outline, TextRun } from '../model/types';
import type { ExportView } from './exportview';
import { documentLabels, type DocumentLabels } from './labels';
import { collectQrCodes, emptyQrList, type QrList } from './qr';

export type ExportMode = 'print' | 'web';

/** One printed bibliography entry. */
export interface BibliographyEntry {
  sourceId: string;
  runs: TextRun[];
}

export interface ExportContext {
  view: ExportView;
  mode: ExportMode;
  lang: string;
  labels: DocumentLabels;
  outline: Outline;
  notesIndex: NotesIndex;
  notes: ReadonlyMap<string, IndexedNote>;
  images: ReadonlyMap<string, ImageRecord>;
  attachments: ReadonlyMap<string, Attachment>;
  qr: QrList;
  /** `footer`, `appendix` or `off`. */
  qrMode: string;
  bibliography: BibliographyEntry[];
}

export interface ExportContextOptions {
  /** The sorted, formatted bibliography (the citations feature gives it). */
  bibliography?: (view: ExportView, notesIndex: NotesIndex) => BibliographyEntry[];
}

/** Builds the context of one export of `view` in `mode`. */
export function buildExportContext(view: ExportView, mode: ExportMode, options: ExportContextOptions = {}): ExportContext {
  const lang = view.meta.docLang;
  const labels = documentLabels(lang);
  const notesIndex = buildNotesIndex(view, lang);
  const notes = new Map<string, IndexedNote>();
  for (const list of Object.values(notesIndex.byChapter)) for (const note of list) notes.set(note.id, note);
  const qrMode = view.meta.qrCodes === 'appendix' || view.meta.qrCodes === 'off' ? view.meta.qrCodes : 'footer';
  return {
    view,
    mode,
    lang,
    labels,
    outline: computeOutline(view, lang),
    notesIndex,
    notes,
    images: new Map((view.images ?? []).map((image) => [image.id, image])),
    attachments: new Map((view.attachments ?? []).map((attachment) => [attachment.id, attachment])),
    qr: qrMode === 'off' ? emptyQrList : collectQrCodes(view.chapters, labels.video),
    qrMode,
    bibliography: options.bibliography ? options.bibliography(view, notesIndex) : [],
  };
}
