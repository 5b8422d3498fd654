// The shapes the editor reads and writes, and what it needs from the open thesis.
// They are kept narrow so the editor does not depend on the thesis store.

/** One mark of a text node in the stored content. */
export interface ContentMark {
  type: string;
  attrs?: Record<string, unknown>;
}

/** One node of chapter content as stored in the thesis. */
export interface ContentNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: ContentNode[];
  text?: string;
  marks?: ContentMark[];
}

/** The whole content of a chapter: a `doc` of blocks. */
export interface ChapterContent extends ContentNode {
  type: 'doc';
  content: ContentNode[];
}

/** An image of the thesis's image library. */
export interface LibraryImage {
  id: string;
  name: string;
  src: string;
  width: number;
  height: number;
  license: string;
  author: string;
  sourceUrl: string;
  licenseUrl: string;
  licenseVerified: boolean;
}

export interface LibraryNote {
  id: string;
  text: string;
  used: boolean;
}

export interface LibraryResource {
  id: string;
  url: string;
  title: string;
}

export type OutlineKind = 'chapter' | 'section' | 'figure' | 'anchor';

/** A numbered or referable target of the thesis. */
export interface OutlineTarget {
  id: string;
  kind: OutlineKind;
  chapterId: string;
  number: string;
  title: string;
  label: string;
  level: number;
}

export interface EditorOutline {
  targets: Record<string, OutlineTarget>;
  list: OutlineTarget[];
}

/** A run of formatted citation text. */
export interface TextRun {
  text: string;
  italic?: boolean;
}

/** One note of a chapter in numbering order. */
export interface ChapterNote {
  id: string;
  kind: 'footnote' | 'cite';
  number: number;
  text: TextRun[];
  sourceId?: string;
  locator?: string;
}

/** The part of the notes index the editor shows. */
export interface EditorNotesIndex {
  numbers: Record<string, number>;
  byChapter: Record<string, ChapterNote[]>;
  inline: Record<string, TextRun[]>;
  noteStyle: boolean;
}

/** A rendered page of an attachment. */
export interface AttachmentPageImage {
  src: string;
  w: number;
  h: number;
}

/** What a survey report box can show: the survey is gone, has no answers, or is ready. */
export type SurveyReportState =
  | { kind: 'missing' }
  | { kind: 'empty'; title: string }
  | { kind: 'ready'; title: string };

/** Licence facts shown by a figure's badge and credit line. */
export interface ImageCredit {
  credit: string;
  badgeClass: string;
  hint: string;
}

export type ToastKind = 'ok' | 'warn' | 'error';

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
  image(id: string): LibraryImage | undefined;
  /** Adds an image file to the library and returns the new record. */
  addImageFile(file: File): Promise<LibraryImage>;
  imageCredit?(image: LibraryImage): ImageCredit | undefined;
  note(id: string): LibraryNote | undefined;
  markNoteUsed(id: string): void;
  resource(id: string): LibraryResource | undefined;
  resources(): readonly LibraryResource[];
  outline(): EditorOutline;
  notesIndex(): EditorNotesIndex;
  attachmentPage(attachmentId: string, page: number): AttachmentPageImage | null;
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
