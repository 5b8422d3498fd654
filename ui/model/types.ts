// The thesis as plain data: the tree that is written to a .velmar file as it is.
// Every record type allows unknown keys so that data written by newer versions survives.

/** A mark on a text node (`bold`, `italic`, `underline`, `strike`, `link`). */
export interface Mark {
  type: string;
  attrs?: Record<string, unknown>;
}

/** Node types of chapter content. */
export type BlockType =
  | 'paragraph'
  | 'heading'
  | 'bulletList'
  | 'orderedList'
  | 'listItem'
  | 'blockquote'
  | 'horizontalRule'
  | 'figure'
  | 'pdfPage'
  | 'surveyReport'
  | 'youtube';
export type InlineType = 'text' | 'hardBreak' | 'anchor' | 'xref' | 'cite' | 'footnote';
export type NodeType = 'doc' | BlockType | InlineType;

/** One node of a chapter's rich-text content, in the editor's JSON form. */
export interface ContentNode {
  type: NodeType | (string & {});
  attrs?: Record<string, unknown>;
  content?: ContentNode[];
  text?: string;
  marks?: Mark[];
}

/** The root of a chapter's content. */
export interface DocNode extends ContentNode {
  type: 'doc';
  content: ContentNode[];
}

export interface BlockTranslation {
  nodes: ContentNode[];
  hash: string;
  manual: boolean;
  engine: string;
  at: number;
  [key: string]: unknown;
}

export interface ChapterTranslation {
  title?: string;
  titleHash?: string;
  titleManual?: boolean;
  blocks?: Record<string, BlockTranslation>;
  [key: string]: unknown;
}

export interface Chapter {
  id: string;
  title: string;
  /** Absent means numbered; normalisation writes `true`. */
  numbered?: boolean;
  content: DocNode;
  translations?: Record<string, ChapterTranslation>;
  approval?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface Note {
  id: string;
  text: string;
  createdAt: number;
  used: boolean;
  [key: string]: unknown;
}

export interface Resource {
  id: string;
  url: string;
  title: string;
  note: string;
  [key: string]: unknown;
}

export interface ImageRecord {
  id: string;
  addedAt: number;
  name: string;
  src: string;
  width: number;
  height: number;
  license: string;
  author: string;
  sourceUrl: string;
  licenseUrl: string;
  licenseVerified: boolean;
  [key: string]: unknown;
}

export interface PageImage {
  src: string;
  w: number;
  h: number;
}

export interface Attachment {
  id: string;
  addedAt: number;
  name: string;
  pages: number;
  sha256: string;
  pageImages: Array<PageImage | null>;
  pdf: string;
  [key: string]: unknown;
}

/** A bibliography entry; its fields belong to the citations feature. */
export interface Source {
  id: string;
  createdAt?: number;
  title?: string;
  year?: string | number;
  doi?: string;
  isbn?: string;
  [key: string]: unknown;
}

/** A questionnaire; its fields belong to the surveys feature. */
export interface Survey {
  id: string;
  updatedAt?: number;
  [key: string]: unknown;
}

/** An interview transcription; its fields belong to the transcription feature. */
export interface Transcript {
  id: string;
  appendix?: boolean;
  publicUrl?: string;
  [key: string]: unknown;
}

export interface Bucket {
  s: number;
  a: number;
  r: number;
}

export interface ExportRecord {
  at: number;
  format: string;
  final: boolean;
}

export interface FreezeLogEntry {
  action: 'freeze' | 'unfreeze';
  at: number;
}

export interface LangStats {
  buckets: Record<string, Bucket>;
  daily: Record<string, number>;
}

export interface Stats {
  buckets: Record<string, Bucket>;
  daily: Record<string, number>;
  exports: ExportRecord[];
  finalAt: number | null;
  freezeLog: FreezeLogEntry[];
  byLang: Record<string, LangStats>;
  [key: string]: unknown;
}

/** Set while the thesis is frozen for the print shop. */
export interface Freeze {
  at: number;
  salt: string;
  pinHash: string;
  [key: string]: unknown;
}

export interface ReviewEvent {
  at: number;
  kind: string;
  detail: string;
  [key: string]: unknown;
}

export interface Languages {
  primary: string;
  secondary: string[];
}

export interface TranslationSettings {
  auto: boolean;
  engine: string;
  reviser: string;
  combine: boolean;
}

export interface Meta {
  title: string;
  subtitle: string;
  author: string;
  studentId: string;
  university: string;
  department: string;
  degree: string;
  thesisType: string;
  supervisor: string;
  coSupervisor: string;
  academicYear: string;
  font: string;
  fontSize: number;
  lineHeight: number;
  citationStyle: string;
  bibliographyTitle: string;
  bibliographyMode: string;
  notesRestart: string;
  qrCodes: string;
  languages: Languages;
  translation: TranslationSettings;
  dedication: string;
  acknowledgements: string;
  acknowledgementsPosition: string;
  wordGoal: number;
  deadline: string;
  includeToc: boolean;
  reviewRequired?: boolean;
  supervisorEmail?: string;
  /** Set only on copies built for one language; never stored. */
  docLang?: string;
  [key: string]: unknown;
}

export type PaperSize = 'A4' | 'B5' | 'A5' | 'Letter';
export type PaperMode = 'white' | 'temperature' | 'color';

export interface Layout {
  headerLeft: string;
  headerCenter: string;
  headerRight: string;
  footerLeft: string;
  footerCenter: string;
  footerRight: string;
  hideOnChapterStart: boolean;
  mirrored: boolean;
  paper: PaperSize;
  marginTop: number;
  marginBottom: number;
  marginInner: number;
  marginOuter: number;
  paperMode: PaperMode;
  paperTemperature: number;
  paperColor: string;
  paperInExport: boolean;
  [key: string]: unknown;
}

export interface FieldTranslation {
  text: string;
  hash: string;
  manual: boolean;
}

/** The whole thesis (the `project`). */
export interface Thesis {
  version: number;
  id: string;
  meta: Meta;
  layout: Layout;
  chapters: Chapter[];
  notes: Note[];
  resources: Resource[];
  images: ImageRecord[];
  attachments: Attachment[];
  sources: Source[];
  surveys: Survey[];
  transcripts: Transcript[];
  stats: Stats;
  frozen: Freeze | null;
  reviewLog: ReviewEvent[];
  metaTranslations: Record<string, Record<string, FieldTranslation>>;
  createdAt: number;
  updatedAt: number;
  [key: string]: unknown;
}

export type OutlineKind = 'chapter' | 'section' | 'figure' | 'anchor';

export interface OutlineEntry {
  id: string;
  kind: OutlineKind;
  chapterId: string;
  number: string;
  title: string;
  label: string;
  level: 1 | 2 | 3 | 4;
}

/** The numbered and referable targets of the thesis. */
export interface Outline {
  chapterNumber: Record<string, string>;
  targets: Record<string, OutlineEntry>;
  list: OutlineEntry[];
}

/** A text run of formatted note text. */
export interface TextRun {
  text: string;
  italic?: boolean;
}

export interface IndexedNote {
  id: string;
  kind: 'footnote' | 'cite';
  number: number;
  text: TextRun[];
  sourceId?: string;
  locator?: string;
  /** For citations of an existing source: the note form used (`full`, `short`, `ivi`, `ibidem`). */
  mode?: 'full' | 'short' | 'ivi' | 'ibidem';
}

/** Numbers and texts of footnotes and note-style citations across the thesis. */
export interface NotesIndex {
  numbers: Record<string, number>;
  byChapter: Record<string, IndexedNote[]>;
  inline: Record<string, TextRun[]>;
  cited: ReadonlySet<string>;
  citeCount: Record<string, number>;
  noteStyle: boolean;
  /** The citation style the texts were formatted in (an unknown style reads as `umanistico`). */
  style: string;
  /** The language whose label words the texts use. */
  lang: string;
  /** Ids of citation nodes whose source no longer exists. */
  broken: ReadonlySet<string>;
}
