// What the preview paginates: the document HTML and stylesheet of one language, and the
// facts the PDF/A file and its name are made from.

import { chapterWords } from '../../model/content';
import type { MeasuredPages } from '../../state/windowStore';
import type { Thesis } from '../../model/types';
import { appVersion } from '../../text/appInfo';
import { buildExportContext, type ExportContextOptions } from '../context';
import { buildExportView, type ExportViewHooks } from '../exportview';
import { exportFileName } from '../filename';
import { buildDocumentHtml } from '../html';
import { paperFormat, type PaperFormat } from '../paper';
import type { PdfAInfo } from '../pdfa';
import { printStylesheet } from '../styles';

/** A part of the thesis to print; null or absent prints the whole thesis. */
export interface PreviewSelection {
  chapters?: readonly string[];
  front?: boolean;
  back?: boolean;
}

export interface PreviewDocument {
  lang: string;
  html: string;
  css: string;
  paper: PaperFormat;
  /** "Titolo.pdf" by the common rule. */
  pdfName: string;
  pdfaInfo: PdfAInfo;
}

export interface PreviewDocumentOptions {
  bibliography?: ExportContextOptions['bibliography'];
  viewHooks?: ExportViewHooks;
}

export function previewDocument(
  thesis: Thesis,
  lang: string,
  selection: PreviewSelection | null | undefined,
  options: PreviewDocumentOptions = {},
): PreviewDocument {
  const view = buildExportView(thesis, lang, 'print', options.viewHooks);
  const ctx = buildExportContext(view, 'print', { bibliography: options.bibliography });
  const html = buildDocumentHtml(ctx, {
    front: selection?.front ?? true,
    back: selection?.back ?? true,
    chapters: selection?.chapters ? new Set(selection.chapters) : undefined,
  });
  const meta = view.meta;
  const subject = [meta.thesisType, meta.degree, meta.university]
    .map((part) => (part ?? '').trim())
    .filter(Boolean)
    .join(' · ');
  return {
    lang: meta.docLang,
    html,
    css: printStylesheet(view),
    paper: paperFormat(view.layout.paper),
    pdfName: exportFileName(meta.title, 'pdf', { lang: meta.docLang, multilingual: (thesis.meta.languages?.secondary ?? []).length > 0 }),
    pdfaInfo: {
      title: meta.title?.trim() || 'Tesi',
      author: meta.author ?? '',
      subject,
      lang: meta.docLang,
      creator: `Velmar ${appVersion}`,
    },
  };
}

/** True when a preview's page counts may be written back: whole thesis, primary language. */
export function measuresPages(thesis: Thesis, lang: string, selection: PreviewSelection | null | undefined): boolean {
  return !selection && lang === (thesis.meta.languages?.primary || 'it');
}

/** Measured pages per chapter: the page count and the chapter's current word count. */
export function measuredPages(thesis: Thesis, counts: Record<string, number>): Record<string, MeasuredPages> {
  const result: Record<string, MeasuredPages> = {};
  for (const chapter of thesis.chapters) {
    const pages = counts[chapter.id];
    if (pages) result[chapter.id] = { pages, words: chapterWords(chapter) };
  }
  return result;
}
