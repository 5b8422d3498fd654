// What the editor needs from the open thesis and the main window. The data it reads and
// writes are the thesis model's own types; the host hands out only the parts the editor shows.
import type { ImageRecord, IndexedNote, Note, NotesIndex, Outline, PageImage, Resource } from '../model/types';
import type { ToastKind } from '../state/notices';

/** The targets of the outline the editor links to and lists. */
export type EditorOutline = Pick<Outline, 'targets' | 'list'>;

/** The part of the notes index the editor shows. */
export type EditorNotesIndex = Pick<NotesIndex, 'numbers' | 'byChapter' | 'inline' | 'noteStyle'>;

/** One note of a chapter in numbering order, as the editor shows it under the page. */
export type ChapterNote = Pick<IndexedNote, 'id' | 'kind' | 'number' | 'text' | 'sourceId' | 'locator'>;

/** What a survey report box can show: the survey is gone, has no answers, or is ready. */
export type SurveyReportState = { kind: 'missing' } | { kind: 'empty'; title: string } | { kind: 'ready'; title: string };

/** Licence facts shown by a figure's badge and credit line. */
export interface ImageCredit {
  credit: string;
  badgeClass: string;
  hint: string;
}

export type { ToastKind };

export type EditorDialog =
  | { name: 'link' }
  | { name: 'video' }
  | { name: 'xref' }
  | { name: 'cite'; citeId: string | null }
  | { name: 'imageEdit'; imageId: string }
  | { name: 'survey'; surveyId: string }
  | { name: 'settings'; tab: string };

/**
 * What the editor needs from the open thesis and the main window. Reads are called during
 * rendering and must be cheap; `subscribe` tells the editor when any of them may have changed.
 */
export interface EditorHost {
  image(id: string): ImageRecord | undefined;
  /** Adds an image file to the library and returns the new record. */
  addImageFile(file: File): Promise<ImageRecord>;
  imageCredit?(image: ImageRecord): ImageCredit | undefined;
  note(id: string): Note | undefined;
  markNoteUsed(id: string): void;
  resource(id: string): Resource | undefined;
  resources(): readonly Resource[];
  outline(): EditorOutline;
  notesIndex(): EditorNotesIndex;
  attachmentPage(attachmentId: string, page: number): PageImage | null;
  surveyReport(surveyId: string, reportId: string | null): SurveyReportState;
  /** Whether a citation's source still exists. */
  sourceExists(sourceId: string): boolean;
  notify(text: string, kind?: ToastKind): void;
  openDialog(dialog: EditorDialog): void;
  openImagesPanel(): void;
  /** Selects the target's chapter and asks the editor to scroll to it. */
  navigateTo(targetId: string): void;
  /** Paper colour swatch shown in the toolbar. */
  paperColor(): string;
  subscribe(listener: () => void): () => void;
}
