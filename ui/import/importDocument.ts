// Importing a document as chapters: into the open thesis, or as a new thesis when none is
// open. Everything is converted and checked first; the thesis changes only at the end, in
// one step, so a failure leaves it as it was.

import { chaptersContent, embeddedFigures, mapFigures, prepareImportHtml } from './content';
import { htmlToChapters, type ImportedDocument } from './chapters';
import { convertToHtml, documentKind, fileStem } from './convert';
import { decodeDataAddress, prepareImage, type NewImage } from './images';
import { importBudgets, withinTime } from './budgets';
import { importFont } from './importfont';
import { openPdfImport } from './pdfImportStore';
import { newId } from '../model/ids';
import { newThesis } from '../model/thesis';
import type { Chapter, ContentNode, DocNode, ImageRecord, Thesis } from '../model/types';
import { frozenWarning, useThesis } from '../state/thesisStore';
import { notify } from '../state/notices';
import { errorText, t } from '../text/i18n';

export interface PreparedImport {
  title: string;
  chapters: Chapter[];
  /** Library entries for pictures carried inside the document, keyed by a figure's temporary image id. */
  images: Map<string, NewImage>;
}

/** Text of a PDF with no thesis open: all pages rebuilt as one chapter. */
export type PdfTextReader = (bytes: Uint8Array) => Promise<DocNode | null>;

const figureKey = 'import:';

/** Library entries for the data-address figures; a picture that fails stays as it is. */
async function collectImages(contents: DocNode[]): Promise<{ contents: DocNode[]; images: Map<string, NewImage> }> {
  const images = new Map<string, NewImage>();
  const keys = new Map<ContentNode, string>();
  for (const figure of contents.flatMap(embeddedFigures)) {
    const data = decodeDataAddress(String(figure.attrs!.src));
    if (!data) continue;
    const caption = String(figure.attrs?.caption ?? '').trim();
    try {
      const image = await prepareImage('', data.bytes, data.mime);
      const key = figureKey + String(images.size);
      images.set(key, { ...image, name: caption || t('Immagine importata') });
      keys.set(figure, key);
    } catch {
      // Left as a figure with its own address.
    }
  }
  const mapped = contents.map((doc) =>
    mapFigures(doc, (figure) => {
      const key = keys.get(figure);
      return key ? { ...figure, attrs: { ...figure.attrs, imageId: key, src: null } } : figure;
    }),
  );
  return { contents: mapped, images };
}

/** Converts a non-PDF document into chapters and library images, without touching the thesis. */
export async function prepareDocument(fileName: string, bytes: Uint8Array, limits = importBudgets): Promise<PreparedImport> {
  const { html, givenTitle } = await convertToHtml(fileName, bytes, limits);
  const doc: ImportedDocument = htmlToChapters(prepareImportHtml(html, limits), fileStem(fileName), givenTitle);
  const converted = await collectImages(
    chaptersContent(
      doc.chapters.map((chapter) => chapter.html),
      limits,
    ),
  );
  const chapters = doc.chapters.map((chapter, i): Chapter => ({
    id: newId(),
    title: chapter.title,
    numbered: chapter.numbered,
    content: converted.contents[i],
  }));
  return { title: doc.title, chapters, images: converted.images };
}

/** The chapter of a PDF read with no thesis open; refuses a scan. */
async function preparePdf(fileName: string, bytes: Uint8Array, readPdf: PdfTextReader): Promise<PreparedImport> {
  const content = await readPdf(bytes);
  if (!content) throw new Error(t('Il PDF non contiene testo (è una scansione): crea la tesi e allegalo come pagine bloccate'));
  const title = fileStem(fileName);
  return { title, chapters: [{ id: newId(), title, numbered: true, content }], images: new Map() };
}

function withImageIds(chapters: Chapter[], ids: Map<string, string>): Chapter[] {
  if (ids.size === 0) return chapters;
  return chapters.map((chapter) => ({
    ...chapter,
    content: mapFigures(chapter.content, (figure) => {
      const key = String(figure.attrs?.imageId ?? '');
      return ids.has(key) ? { ...figure, attrs: { ...figure.attrs, imageId: ids.get(key) } } : figure;
    }),
  }));
}

/** Adds the prepared chapters and images to the open thesis. */
function commitToOpenThesis(prepared: PreparedImport): boolean {
  const store = useThesis.getState();
  if (!store.project || store.project.frozen) return false;
  const ids = new Map<string, string>();
  for (const [key, image] of prepared.images) {
    const added = store.addImage(image);
    if (added) ids.set(key, added.id);
  }
  useThesis.getState().addChapters(withImageIds(prepared.chapters, ids));
  return true;
}

/** A new thesis made of the prepared chapters and images. */
export function thesisFromImport(prepared: PreparedImport, font: string, now = Date.now()): Thesis {
  const thesis = newThesis({ font, title: prepared.title });
  const ids = new Map<string, string>();
  const images: ImageRecord[] = [];
  for (const [key, image] of prepared.images) {
    const record = { ...image, id: newId(), addedAt: now } as ImageRecord;
    ids.set(key, record.id);
    images.push(record);
  }
  return { ...thesis, images, chapters: withImageIds(prepared.chapters, ids) };
}

/**
 * The document import command after a file was chosen. With a thesis open, a PDF goes to
 * the PDF import dialog; anything else becomes chapters appended to the thesis, or a new
 * thesis when none is open.
 */
export async function importDocument(fileName: string, bytes: Uint8Array, readPdf: PdfTextReader): Promise<boolean> {
  const open = useThesis.getState().project;
  const kind = documentKind(fileName);
  if (open && kind === 'pdf') {
    if (open.frozen) {
      notify(t(frozenWarning), 'warn');
      return false;
    }
    openPdfImport(fileName, bytes);
    return true;
  }
  const base = fileName.split(/[\\/]/).pop() ?? fileName;
  try {
    const prepared = await withinTime(kind === 'pdf' ? preparePdf(fileName, bytes, readPdf) : prepareDocument(fileName, bytes));
    const n = prepared.chapters.length;
    if (open) {
      if (!commitToOpenThesis(prepared)) throw new Error(t(frozenWarning));
      notify(t('Importati {n} capitoli da {file}', { n, file: base }), 'ok');
    } else {
      useThesis.getState().load(thesisFromImport(prepared, importFont()), null);
      notify(t('Tesi creata da {file}: {n} capitoli', { n, file: base }), 'ok');
    }
    return true;
  } catch (error) {
    notify(t('Importazione non riuscita: {msg}', { msg: errorText(error) }), 'error');
    return false;
  }
}
