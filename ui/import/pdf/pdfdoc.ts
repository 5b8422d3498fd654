// PDF files through pdf.js: opening within the page budget, the text of page ranges, page
// images for attachments and the file digest. Parsing runs in pdf.js's worker; the library
// itself is passed in, so the same code runs in the window and in tests.

import type { PDFDocumentProxy } from 'pdfjs-dist';
import { checkBudget, importBudgets } from '../budgets';
import { reconstructPages, type PageText, type Reconstructed, type TextRun } from './reconstruct';
import type { PageImage } from '../../model/types';
import { t } from '../../text/i18n';

export type PdfLib = Pick<typeof import('pdfjs-dist'), 'getDocument'>;
export type PdfDocument = PDFDocumentProxy;

/** A PDF that is encrypted with a user password. */
export class PdfPasswordError extends Error {
  constructor() {
    super(t('Il PDF è protetto da password: aprilo e salvalo senza protezione, poi riprova'));
    this.name = 'PdfPasswordError';
  }
}

export class PdfUnreadableError extends Error {
  constructor() {
    super(t('Il file non è un PDF leggibile'));
    this.name = 'PdfUnreadableError';
  }
}

/** Loads a PDF; refuses protected, unreadable and over-long files. */
export async function openPdf(lib: PdfLib, bytes: Uint8Array, limits = importBudgets): Promise<PdfDocument> {
  // pdf.js takes the buffer over to its worker: it gets a copy.
  const task = lib.getDocument({ data: bytes.slice(), isEvalSupported: false, enableXfa: false, stopAtErrors: false });
  let doc: PdfDocument;
  try {
    doc = await task.promise;
  } catch (error) {
    if ((error as Error)?.name === 'PasswordException') throw new PdfPasswordError();
    throw new PdfUnreadableError();
  }
  try {
    checkBudget('pages', doc.numPages, limits.pages);
  } catch (error) {
    void doc.destroy();
    throw error;
  }
  return doc;
}

/** The positioned text of one page. */
export async function pageText(doc: PdfDocument, pageNumber: number): Promise<PageText> {
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport({ scale: 1 });
  const content = await page.getTextContent();
  const items: TextRun[] = [];
  for (const item of content.items) {
    if ('str' in item) items.push({ str: item.str, transform: item.transform as number[], width: item.width });
  }
  page.cleanup();
  return { width: viewport.width, height: viewport.height, items };
}

/** Editor blocks rebuilt from pages `first`…`last`; `progress` hears each page read. */
export async function pdfToContent(
  doc: PdfDocument,
  first: number,
  last: number,
  progress: (page: number, of: number) => void = () => {},
): Promise<Reconstructed> {
  const pages: PageText[] = [];
  const count = last - first + 1;
  for (let n = first; n <= last; n++) {
    pages.push(await pageText(doc, n));
    progress(n - first + 1, count);
  }
  return reconstructPages(pages, first);
}

/** The scale a page is drawn at: 170 dpi, the larger side at most 2200 pixels. */
export function pageScale(widthPt: number, heightPt: number): number {
  return Math.min(170 / 72, 2200 / Math.max(widthPt, heightPt, 1));
}

/** Draws a page on white and returns it as a JPEG data address. */
export async function renderPage(doc: PdfDocument, pageNumber: number): Promise<PageImage> {
  const page = await doc.getPage(pageNumber);
  const base = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: pageScale(base.width, base.height) });
  const w = Math.max(1, Math.round(viewport.width));
  const h = Math.max(1, Math.round(viewport.height));
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext('2d');
  if (!context) throw new PdfUnreadableError();
  context.fillStyle = '#FFFFFF';
  context.fillRect(0, 0, w, h);
  await page.render({ canvas, canvasContext: context, viewport, background: '#FFFFFF' }).promise;
  const src = canvas.toDataURL('image/jpeg', 0.86);
  page.cleanup();
  canvas.width = 0;
  canvas.height = 0;
  return { src, w, h };
}

/** Hex SHA-256 of bytes. */
export async function sha256(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', bytes as BufferSource);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}
