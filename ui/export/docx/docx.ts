// The Word export: the export view of one language written as a .docx package with the docx
// library, its page numbers worked out by the estimator before packing.

import {
  Document,
  Footer,
  Header,
  NoteNumberRestart,
  Packer,
  Paragraph,
  TextRun,
  type FileChild,
  type ISectionOptions,
  type PageNumberEstimator,
} from 'docx';
import JSZip from 'jszip';
import { bibliographyList } from '../../citations/entries';
import { buildExportContext, type BibliographyEntry, type ExportContext } from '../context';
import type { ExportView } from '../exportview';
import { chapterKicker } from '../labels';
import { exportPalette } from '../paper';
import type { NotesIndex } from '../../model/types';
import { walk } from '../../model/content';
import { attachmentPageSource, ContentWriter, figureSource } from './content';
import { createPageEstimator, type EstimateReport } from './estimate/estimator';
import { thesisFontMeasure } from './estimate/measure';
import * as matter from './matter';
import { sectionHeaders } from './headers';
import { canvasDrawer, prepareImage, type ImageDrawer, type PreparedImage } from './images';
import { qrPng } from './qrpng';
import { docxNumbering, docxStyles } from './styles';
import { bookmarkName, pageGeometry, type PageGeometry } from './units';
import { oneLine } from './xmltext';

export const docxMime = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

export interface DocxOptions {
  /** The sorted, formatted bibliography; the citations feature's list by default. */
  bibliography?: (view: ExportView, notesIndex: NotesIndex) => BibliographyEntry[];
  /**
   * The estimator to pack with: `undefined` builds one for the thesis font, null packs
   * without (the contents then shows no page numbers until Word updates it).
   */
  estimator?: { estimator: PageNumberEstimator; report(): EstimateReport | null } | null;
  /** Draws images that are not PNG, JPEG, GIF or BMP data addresses (the webview's canvas by default). */
  drawImage?: ImageDrawer;
}

export interface DocxResult {
  bytes: Uint8Array;
  /** What the estimator worked out; null when the file was packed without it. */
  estimate: EstimateReport | null;
  /** Why packing with the estimator failed, when it did. */
  estimatorError: string | null;
}

const defaultBibliography = (view: ExportView, notesIndex: NotesIndex): BibliographyEntry[] =>
  bibliographyList(view, notesIndex, view.meta.docLang).map((item) => ({ sourceId: item.source.id, runs: item.runs }));

/** Loads every figure, attachment page and QR code once. */
async function prepareImages(ctx: ExportContext, draw: ImageDrawer | undefined) {
  const sources = new Set<string>();
  for (const chapter of ctx.view.chapters)
    walk(chapter.content, (node) => {
      if (node.type === 'figure') {
        const { src } = figureSource(node, ctx.images);
        if (src) sources.add(src);
      } else if (node.type === 'pdfPage') {
        const src = attachmentPageSource(node, ctx);
        if (src) sources.add(src);
      }
    });
  const images = new Map<string, PreparedImage>();
  for (const src of sources) {
    const image = await prepareImage(src, draw);
    if (image) images.set(src, image);
  }
  const codes = new Map<string, Uint8Array>();
  if (ctx.qrMode !== 'off') for (const entry of ctx.qr.entries) codes.set(entry.url, qrPng(entry.url));
  return { images, codes };
}

interface Parts {
  ctx: ExportContext;
  geometry: PageGeometry;
  images: ReadonlyMap<string, PreparedImage>;
  codes: ReadonlyMap<string, Uint8Array>;
}

/** The document, built afresh for each packing (its parts keep state while written). */
function buildDocument({ ctx, geometry, images, codes }: Parts, estimator: PageNumberEstimator | null): Document {
  const { view, labels, outline } = ctx;
  const meta = view.meta;
  const layout = view.layout ?? {};
  const palette = exportPalette(view.layout);
  const page = {
    size: { width: geometry.width, height: geometry.height },
    margin: {
      top: geometry.top,
      bottom: geometry.bottom,
      left: geometry.inner,
      right: geometry.outer,
      header: geometry.header,
      footer: geometry.footer,
    },
  };
  const restart = meta.notesRestart !== 'continuous';
  const section = (chapterText: string, children: FileChild[]): ISectionOptions => ({
    properties: {
      page,
      ...(layout.hideOnChapterStart !== false ? { titlePage: true } : {}),
      ...(restart ? { footnoteProperties: { restart: NoteNumberRestart.EACH_SECTION } } : {}),
    },
    ...sectionHeaders(layout, meta, chapterText, geometry.textWidth),
    children,
  });
  const ackText = (meta.acknowledgements ?? '').trim();
  const ackAtStart = meta.acknowledgementsPosition === 'start';

  const frontChildren: FileChild[] = [...matter.titlePage(ctx, geometry.textWidth)];
  if ((meta.dedication ?? '').trim()) frontChildren.push(...matter.dedication(meta.dedication));
  if (ackText && ackAtStart) frontChildren.push(...matter.acknowledgements(ctx, true));
  if (meta.includeToc !== false) frontChildren.push(...matter.contents(ctx));
  const sections: ISectionOptions[] = [
    {
      properties: { page },
      headers: { default: new Header({ children: [new Paragraph({ style: 'HeaderFooter', children: [] })] }) },
      footers: { default: new Footer({ children: [new Paragraph({ style: 'HeaderFooter', children: [] })] }) },
      children: frontChildren,
    },
  ];

  const writer = new ContentWriter({ ctx, images, geometry });
  for (const chapter of view.chapters) {
    const number = outline.chapterNumber[chapter.id] ?? '';
    const title = oneLine(chapter.title ?? '');
    const children: FileChild[] = [];
    if (number) children.push(new Paragraph({ style: 'ChapterKicker', children: [new TextRun(oneLine(chapterKicker(number, ctx.lang)))] }));
    children.push(matter.bookmarkedTitle(bookmarkName(chapter.id), number ? `${number}. ${title}` : title));
    children.push(...writer.chapter(chapter.content?.content ?? [], number));
    sections.push(section(number ? `${number}. ${title}` : title, children));
  }
  if (ctx.bibliography.length) {
    const title = meta.bibliographyTitle?.trim() || labels.bibliography;
    sections.push(section(title, matter.bibliography(ctx)));
  }
  if (ctx.qrMode !== 'off' && ctx.qr.entries.length) sections.push(section(labels.links, matter.linksAppendix(ctx, codes)));
  if (ackText && !ackAtStart) sections.push(section(labels.acknowledgements, matter.acknowledgements(ctx, false)));

  const description = [meta.thesisType, meta.university, meta.academicYear]
    .map((part) => (typeof part === 'string' ? part.trim() : ''))
    .filter(Boolean)
    .join(' · ');
  return new Document({
    creator: oneLine(meta.author?.trim() || 'Velmar'),
    title: oneLine(meta.title ?? ''),
    description: oneLine(description),
    features: { updateFields: true },
    ...(layout.mirrored ? { evenAndOddHeaderAndFooters: true } : {}),
    ...(palette ? { background: { color: palette.background.slice(1) } } : {}),
    styles: docxStyles(meta, palette),
    numbering: docxNumbering(),
    ...(estimator ? { pageNumbers: estimator } : {}),
    sections,
  });
}

/** Facing pages: Word's mirrored margins live in the settings part, which the library leaves out. */
async function mirrorMargins(bytes: Uint8Array): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  const file = zip.file('word/settings.xml');
  if (!file) return bytes;
  const xml = await file.async('string');
  // Its place in the settings sequence: after the display and font-embedding elements.
  const before =
    /<w:(alignBordersAndEdges|bordersDoNotSurround|gutterAtTop|hideSpelling|hideGrammatical|activeWritingStyle|proofState|formsDesign|attachedTemplate|linkStyles|stylePane|documentType|mailMerge|revisionView|trackRevisions|doNotTrack|documentProtection|autoFormatOverride|styleLock|defaultTabStop|autoHyphenation|consecutiveHyphenLimit|hyphenationZone|doNotHyphenateCaps|showEnvelope|summaryLength|clickAndTypeStyle|defaultTableStyle|evenAndOddHeaders|bookFold|updateFields|compat)\b/.exec(
      xml,
    );
  const patched = before
    ? `${xml.slice(0, before.index)}<w:mirrorMargins/>${xml.slice(before.index)}`
    : xml.replace('</w:settings>', '<w:mirrorMargins/></w:settings>');
  zip.file('word/settings.xml', patched);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

/** The Word file of an export view, with what the estimator worked out. */
export async function exportDocxWithReport(view: ExportView, options: DocxOptions = {}): Promise<DocxResult> {
  const ctx = buildExportContext(view, 'print', { bibliography: options.bibliography ?? defaultBibliography });
  const geometry = pageGeometry(view.layout ?? {});
  const { images, codes } = await prepareImages(ctx, options.drawImage ?? canvasDrawer());
  const parts: Parts = { ctx, geometry, images, codes };
  let estimate: EstimateReport | null = null;
  let estimatorError: string | null = null;
  let bytes: Uint8Array | null = null;
  const fontSize = Number(view.meta.fontSize) > 0 ? Number(view.meta.fontSize) : 12;
  const estimating =
    options.estimator === undefined
      ? createPageEstimator({ measureWidth: await thesisFontMeasure(view.meta.font, fontSize).catch(() => undefined) })
      : options.estimator;
  if (estimating) {
    try {
      bytes = await Packer.pack(buildDocument(parts, estimating.estimator), 'uint8array');
      estimate = estimating.report();
    } catch (error) {
      // The estimator never blocks the export: the file is packed again without page numbers.
      estimatorError = error instanceof Error ? error.message : String(error);
    }
  }
  if (!bytes) bytes = await Packer.pack(buildDocument(parts, null), 'uint8array');
  if (view.layout?.mirrored) bytes = await mirrorMargins(bytes);
  return { bytes, estimate, estimatorError };
}

/** The bytes of the Word file of an export view. */
export async function exportDocx(view: ExportView, options: DocxOptions = {}): Promise<Uint8Array> {
  return (await exportDocxWithReport(view, options)).bytes;
}
