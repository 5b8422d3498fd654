// The steps of the PDF import dialog: looking at the file, then either attaching its pages
// as images (locked) or rebuilding its text (editable), and putting the result in the thesis.

import { bytesToBase64 } from '../../bridge/base64';
import { getActiveEditor } from '../../editor/activeeditor';
import { withTopLevelIds } from '../../editor/storing';
import { newId } from '../../model/ids';
import type { Attachment, ContentNode, PageImage } from '../../model/types';
import { useThesis } from '../../state/thesisStore';
import { t } from '../../text/i18n';
import { openPdf, pdfToContent, renderPage, sha256, type PdfDocument, type PdfLib } from './pdfdoc';

export type PdfMode = 'locked' | 'editable';
export type PdfPlace = 'cursor' | 'chapter';

export interface PdfOverview {
  doc: PdfDocument;
  pages: number;
  /** The first three pages hold more than 40 characters. */
  hasText: boolean;
  thumbnail: PageImage | null;
}

/** Opens the PDF, draws its first page and looks for text in the first three pages. */
export async function inspectPdf(lib: PdfLib, bytes: Uint8Array, draw: typeof renderPage = renderPage): Promise<PdfOverview> {
  const doc = await openPdf(lib, bytes);
  const { chars } = await pdfToContent(doc, 1, Math.min(3, doc.numPages));
  const thumbnail = await draw(doc, 1).catch(() => null);
  return { doc, pages: doc.numPages, hasText: chars > 40, thumbnail };
}

/** A page range clamped to 1…pages, the end not before the start. */
export function clampRange(from: number, to: number, pages: number): { from: number; to: number } {
  const first = Math.min(Math.max(1, Math.floor(from) || 1), pages);
  const last = Math.min(Math.max(first, Math.floor(to) || first), pages);
  return { from: first, to: last };
}

export type Progress = (step: string) => void;

/** The rebuilt text of the range; refuses pages without text. */
export async function editableContent(doc: PdfDocument, from: number, to: number, progress: Progress): Promise<ContentNode[]> {
  const { blocks } = await pdfToContent(doc, from, to, (i, n) => progress(t('Leggo il testo: pagina {i} di {n}', { i, n })));
  if (blocks.length === 0) {
    throw new Error(t('In queste pagine non c’è testo da integrare (forse è una scansione): allegale come pagine bloccate.'));
  }
  return blocks;
}

/** The attachment record of a PDF whose pages `from`…`to` were drawn. */
export async function lockedAttachment(
  doc: PdfDocument,
  name: string,
  bytes: Uint8Array,
  from: number,
  to: number,
  progress: Progress,
  draw: typeof renderPage = renderPage,
): Promise<Pick<Attachment, 'name' | 'pages' | 'sha256' | 'pageImages' | 'pdf'>> {
  const pageImages: Array<PageImage | null> = Array.from({ length: doc.numPages }, () => null);
  const n = to - from + 1;
  for (let page = from; page <= to; page++) {
    progress(t('Preparo le pagine: {i} di {n}', { i: page - from + 1, n }));
    pageImages[page - 1] = await draw(doc, page);
  }
  progress(t('Allego il documento originale…'));
  return { name, pages: doc.numPages, sha256: await sha256(bytes), pageImages, pdf: bytesToBase64(bytes) };
}

/** One `pdfPage` node per page of the range. */
export function pageNodes(attachmentId: string, from: number, to: number): ContentNode[] {
  const nodes: ContentNode[] = [];
  for (let page = from; page <= to; page++) nodes.push({ type: 'pdfPage', attrs: { id: newId(), attachmentId, page } });
  return nodes;
}

/**
 * Puts content in the thesis: at the cursor of the active editor when asked and possible,
 * else as a new chapter after the current one.
 */
export function placeContent(content: ContentNode[], place: PdfPlace, title: string, numbered: boolean): void {
  const editor = getActiveEditor();
  if (place === 'cursor' && editor) {
    editor.chain().focus().insertContent(content).run();
    return;
  }
  const store = useThesis.getState();
  const doc = { type: 'doc' as const, content };
  store.addChapter(store.currentChapterId, { id: newId(), title, numbered, content: withTopLevelIds(doc) ?? doc });
}
