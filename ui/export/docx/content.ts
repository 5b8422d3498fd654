// Chapter content as Word paragraphs: blocks with their styles, lists and figures, and the
// inline runs with links, QR calls, footnotes, citations, bookmarks and cross references.

import {
  AlignmentType,
  Bookmark,
  BorderStyle,
  ExternalHyperlink,
  FootnoteReferenceRun,
  HeadingLevel,
  ImageRun,
  InternalHyperlink,
  Paragraph,
  TextRun,
  type FileChild,
  type IParagraphOptions,
  type ParagraphChild,
} from 'docx';
import type { ContentNode, ImageRecord, Mark, TextRun as NoteRun } from '../../model/types';
import type { ExportContext } from '../context';
import { licenceShortName } from '../html';
import { linkRuns, normaliseUrl } from '../qr';
import type { PreparedImage } from './images';
import { bookmarkName, pixelsPerCm, twipsPerCm, type PageGeometry } from './units';
import { xmlSafe } from './xmltext';

export interface ContentEnv {
  ctx: ExportContext;
  /** Prepared images by address. */
  images: ReadonlyMap<string, PreparedImage>;
  geometry: PageGeometry;
}

interface ListPlace {
  reference: 'velmar-bullets' | 'velmar-numbers';
  level: number;
  instance: number;
}

interface BlockState {
  /** The numbering the next paragraph of a list item carries; cleared once it is used. */
  list: ListPlace | null;
  style?: string;
  /** Level of the enclosing list, when inside one. */
  level?: number;
  inItem?: boolean;
}

const alignments = {
  left: AlignmentType.LEFT,
  center: AlignmentType.CENTER,
  right: AlignmentType.RIGHT,
  justify: AlignmentType.JUSTIFIED,
} as const;

function alignmentOf(node: ContentNode) {
  const align = node.attrs?.textAlign;
  return typeof align === 'string' && align in alignments ? alignments[align as keyof typeof alignments] : AlignmentType.JUSTIFIED;
}

// Hebrew, Arabic, Syriac, Thaana, NKo and the Arabic presentation forms.
const rtlChar = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
const strongChar = /[\p{L}]/u;

/** Whether the first letter of a text is written right to left. */
export function startsRightToLeft(text: string): boolean {
  const first = strongChar.exec(text);
  return first !== null && rtlChar.test(first[0]);
}

function inlineText(nodes: readonly ContentNode[]): string {
  let text = '';
  for (const node of nodes) {
    if (node.type === 'text') text += node.text ?? '';
    else if (node.content) text += inlineText(node.content);
    if (text.length > 200) break;
  }
  return text;
}

const isHttp = (href: string) => /^(https?:|mailto:)/i.test(href.trim());

/** The address a figure shows: its library image, else its own address; none when the library image is gone. */
export function figureSource(
  node: ContentNode,
  images: ReadonlyMap<string, ImageRecord>,
): { src: string | null; record: ImageRecord | null } {
  const imageId = node.attrs?.imageId;
  const record = typeof imageId === 'string' ? (images.get(imageId) ?? null) : null;
  if (record && typeof record.src === 'string' && record.src) return { src: record.src, record };
  if (typeof imageId === 'string' && imageId && !record) return { src: null, record: null };
  const src = node.attrs?.src;
  return { src: typeof src === 'string' && src ? src : null, record };
}

/** The image address of an attachment page, when it has one. */
export function attachmentPageSource(node: ContentNode, ctx: ExportContext): string | null {
  const attachment = typeof node.attrs?.attachmentId === 'string' ? ctx.attachments.get(node.attrs.attachmentId) : undefined;
  const page = Math.max(1, Math.floor(Number(node.attrs?.page ?? 1)) || 1);
  const src = attachment?.pageImages?.[page - 1]?.src;
  return typeof src === 'string' && src ? src : null;
}

/** Note text runs as Word runs. */
export function noteRuns(runs: readonly NoteRun[]): TextRun[] {
  return runs.map((run) => new TextRun({ text: xmlSafe(run.text), ...(run.italic ? { italics: true } : {}) }));
}

/** Writes the chapters' content; one writer per document, as list instances count across it. */
export class ContentWriter {
  private instances = 0;
  private section = 0;
  private subsection = 0;
  private chapterNumber = '';
  private afterAttachment = false;

  constructor(private readonly env: ContentEnv) {}

  /** The blocks of one chapter. */
  chapter(nodes: readonly ContentNode[], chapterNumber: string): FileChild[] {
    this.section = 0;
    this.subsection = 0;
    this.chapterNumber = chapterNumber;
    this.afterAttachment = false;
    return this.blocks(nodes, { list: null });
  }

  private blocks(nodes: readonly ContentNode[], state: BlockState): FileChild[] {
    const out: FileChild[] = [];
    for (const node of nodes) {
      if (this.afterAttachment && node.type !== 'pdfPage') {
        out.push(new Paragraph({ pageBreakBefore: true, spacing: { before: 0, after: 0 }, children: [] }));
        this.afterAttachment = false;
      }
      out.push(...this.block(node, state));
    }
    return out;
  }

  private block(node: ContentNode, state: BlockState): FileChild[] {
    const children = node.content ?? [];
    switch (node.type) {
      case 'paragraph':
        return [this.paragraph(node, state)];
      case 'heading':
        return [this.heading(node)];
      case 'bulletList':
      case 'orderedList':
        return this.list(node, state);
      case 'listItem':
        return this.blocks(children, state);
      case 'blockquote':
        return this.blocks(children, { ...state, style: 'Quote' });
      case 'horizontalRule':
        return [
          new Paragraph({
            border: { bottom: { style: BorderStyle.SINGLE, size: 4, color: '999999', space: 4 } },
            indent: { left: 3 * twipsPerCm, right: 3 * twipsPerCm },
            children: [],
          }),
        ];
      case 'figure':
        return this.figure(node);
      case 'pdfPage':
        return this.pdfPage(node);
      case 'youtube':
        return [this.video(node)];
      case 'text':
      case 'hardBreak':
      case 'anchor':
      case 'xref':
      case 'cite':
      case 'footnote':
        return [new Paragraph({ alignment: AlignmentType.JUSTIFIED, children: this.inline([node]) })];
      default:
        return this.blocks(children, state);
    }
  }

  private paragraph(node: ContentNode, state: BlockState): Paragraph {
    const options: { -readonly [K in keyof IParagraphOptions]: IParagraphOptions[K] } = {
      alignment: alignmentOf(node),
      children: this.inline(node.content ?? []),
    };
    if (state.style) options.style = state.style;
    // Right-to-left paragraphs in a left-to-right thesis (an Arabic chapter) read from the right.
    if (startsRightToLeft(inlineText(node.content ?? []))) options.bidirectional = true;
    if (state.list) {
      options.numbering = { reference: state.list.reference, level: state.list.level, instance: state.list.instance };
      // Only the item's first paragraph carries the number; the rest continue under it.
      state.list = null;
    } else if (state.inItem && !state.style) {
      options.style = 'ListContinue';
    }
    return new Paragraph(options);
  }

  private list(node: ContentNode, state: BlockState): FileChild[] {
    const level = Math.min(8, state.level === undefined ? 0 : state.level + 1);
    const ordered = node.type === 'orderedList';
    const instance = ordered ? ++this.instances : 0;
    const reference = ordered ? 'velmar-numbers' : 'velmar-bullets';
    const out: FileChild[] = [];
    for (const item of node.content ?? []) {
      const itemState: BlockState = { list: { reference, level, instance }, style: state.style, level, inItem: true };
      out.push(...this.blocks(item.type === 'listItem' ? (item.content ?? []) : [item], itemState));
    }
    return out;
  }

  private heading(node: ContentNode): Paragraph {
    const raw = node.attrs?.level;
    const level = Number(raw ?? 2) === 3 ? 3 : 2;
    let local = '';
    // The counters follow the outline: only levels 2 and 3 count and take a number.
    if (Number(raw) === 3) {
      this.subsection++;
      local = `${this.section}.${this.subsection}`;
    } else if (Number(raw) === 2 || raw === undefined || raw === null) {
      this.section++;
      this.subsection = 0;
      local = `${this.section}`;
    }
    const number = local ? (this.chapterNumber ? `${this.chapterNumber}.${local}` : local) : '';
    const runs: ParagraphChild[] = [...(number ? [new TextRun(`${number}  `)] : []), ...this.inline(node.content ?? [])];
    const id = typeof node.attrs?.id === 'string' && node.attrs.id ? node.attrs.id : null;
    const align = node.attrs?.textAlign;
    return new Paragraph({
      heading: level === 3 ? HeadingLevel.HEADING_3 : HeadingLevel.HEADING_2,
      ...(typeof align === 'string' && align in alignments ? { alignment: alignments[align as keyof typeof alignments] } : {}),
      children: id ? [new Bookmark({ id: bookmarkName(id), children: runs })] : runs,
    });
  }

  private figure(node: ContentNode): FileChild[] {
    const { ctx, images, geometry } = this.env;
    const caption = xmlSafe(typeof node.attrs?.caption === 'string' ? node.attrs.caption : '');
    const width = Math.min(100, Math.max(5, Number(node.attrs?.width ?? 80) || 80));
    const id = typeof node.attrs?.id === 'string' && node.attrs.id ? node.attrs.id : null;
    const { src, record } = figureSource(node, ctx.images);
    let label = '';
    if (!node.attrs?.plain) {
      const entry = id ? ctx.outline.targets[id] : undefined;
      label = entry && entry.kind === 'figure' ? entry.label : ctx.labels.fig;
    }
    const out: FileChild[] = [];
    const image = src ? images.get(src) : undefined;
    if (image) {
      const shown = Math.min((geometry.textWidthCm * pixelsPerCm * width) / 100, image.width);
      out.push(
        new Paragraph({
          alignment: AlignmentType.CENTER,
          keepNext: true,
          spacing: { before: 240 },
          children: [
            new ImageRun({
              type: image.type,
              data: image.data,
              transformation: { width: Math.round(shown), height: Math.max(1, Math.round((shown * image.height) / image.width)) },
              altText: { title: caption, description: caption, name: label || 'Figura' },
            }),
          ],
        }),
      );
    }
    const runs: ParagraphChild[] = [];
    if (label) runs.push(new TextRun({ text: xmlSafe(label), bold: true }));
    if (label && caption) runs.push(new TextRun(' — '));
    if (caption) runs.push(new TextRun(caption));
    const credit = record ? creditText(record) : '';
    if (credit) runs.push(new TextRun({ text: ` (${xmlSafe(credit)})`, color: '555555' }));
    out.push(new Paragraph({ style: 'Caption', children: id ? [new Bookmark({ id: bookmarkName(id), children: runs })] : runs }));
    return out;
  }

  private pdfPage(node: ContentNode): FileChild[] {
    const { ctx, images, geometry } = this.env;
    const attachment = typeof node.attrs?.attachmentId === 'string' ? ctx.attachments.get(node.attrs.attachmentId) : undefined;
    const page = Math.max(1, Math.floor(Number(node.attrs?.page ?? 1)) || 1);
    const l = ctx.labels;
    let notice = l.attachedOriginal;
    if (attachment) {
      const pageOf = l.pageOf.replace('{i}', String(page)).replace('{n}', String(attachment.pages));
      notice = [l.attachedOriginal, `«${attachment.name}»`, pageOf, `SHA-256 ${String(attachment.sha256 ?? '').slice(0, 16)}`].join(' · ');
    }
    notice = xmlSafe(notice);
    const out: FileChild[] = [];
    const src = attachmentPageSource(node, ctx);
    const image = src ? images.get(src) : undefined;
    if (image) {
      const widthPx = geometry.textWidthCm * pixelsPerCm;
      const heightPx = (geometry.textHeightCm - 1.4) * pixelsPerCm;
      const scale = Math.min(widthPx / image.width, heightPx / image.height);
      const name = xmlSafe(`${attachment?.name ?? ''} — ${page}`);
      out.push(
        new Paragraph({
          alignment: AlignmentType.CENTER,
          pageBreakBefore: true,
          keepNext: true,
          children: [
            new ImageRun({
              type: image.type,
              data: image.data,
              transformation: {
                width: Math.max(1, Math.round(image.width * scale)),
                height: Math.max(1, Math.round(image.height * scale)),
              },
              altText: { title: name, name, description: notice },
            }),
          ],
        }),
      );
    }
    out.push(
      new Paragraph({
        alignment: AlignmentType.CENTER,
        spacing: { before: 120 },
        children: [new TextRun({ text: notice, italics: true, size: 16, color: '555555' })],
      }),
    );
    this.afterAttachment = true;
    return out;
  }

  private video(node: ContentNode): Paragraph {
    const address = xmlSafe(typeof node.attrs?.src === 'string' ? node.attrs.src : '');
    const shown = new TextRun({ text: address, style: 'Hyperlink' });
    return new Paragraph({
      alignment: AlignmentType.LEFT,
      children: [
        new TextRun({ text: `▶ ${xmlSafe(this.env.ctx.labels.video)}: `, italics: true }),
        isHttp(address) ? new ExternalHyperlink({ link: address.trim(), children: [shown] }) : shown,
        ...this.qrCall(address),
      ],
    });
  }

  /** The superscript " QR n" after a link whose address has a code. */
  private qrCall(address: string): TextRun[] {
    const { ctx } = this.env;
    if (ctx.qrMode === 'off') return [];
    const url = normaliseUrl(address);
    const entry = url ? ctx.qr.byUrl.get(url) : undefined;
    return entry ? [new TextRun({ text: ` QR ${entry.number}`, superScript: true, color: '6B7280' })] : [];
  }

  inline(nodes: readonly ContentNode[]): ParagraphChild[] {
    const runEnds = new Map(linkRuns(nodes).map((run) => [run.end, run.href]));
    const out: ParagraphChild[] = [];
    nodes.forEach((node, i) => {
      out.push(...this.inlineNode(node));
      const href = runEnds.get(i);
      if (href) out.push(...this.qrCall(href));
    });
    return out;
  }

  private inlineNode(node: ContentNode): ParagraphChild[] {
    switch (node.type) {
      case 'text':
        return [textRun(node.text ?? '', node.marks ?? [])];
      case 'hardBreak':
        return [new TextRun({ break: 1 })];
      case 'anchor':
        return typeof node.attrs?.id === 'string' && node.attrs.id ? [new Bookmark({ id: bookmarkName(node.attrs.id), children: [] })] : [];
      case 'xref':
        return [this.xref(node)];
      case 'footnote':
      case 'cite':
        return this.note(node);
      default:
        return (node.content ?? []).flatMap((child) => this.inlineNode(child));
    }
  }

  private xref(node: ContentNode): ParagraphChild {
    const { ctx } = this.env;
    const targetId = typeof node.attrs?.target === 'string' ? node.attrs.target : '';
    const target = targetId ? ctx.outline.targets[targetId] : undefined;
    if (!target) return new TextRun({ text: `[${xmlSafe(ctx.labels.brokenRef)}]`, color: 'B91C1C' });
    return new InternalHyperlink({
      anchor: bookmarkName(target.id),
      children: [new TextRun({ text: xmlSafe(target.label), style: 'Hyperlink' })],
    });
  }

  private note(node: ContentNode): ParagraphChild[] {
    const { ctx } = this.env;
    const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
    const index = ctx.notesIndex;
    const indexed = id ? ctx.notes.get(id) : undefined;
    if (node.type === 'cite' && !(id && index.numbers[id] !== undefined)) {
      const inline = id ? index.inline[id] : undefined;
      return inline && inline.length ? noteRuns(inline) : [];
    }
    const runs = indexed ? noteRuns(indexed.text) : [new TextRun(xmlSafe(String(node.attrs?.text ?? '')))];
    return [new FootnoteReferenceRun({ children: [new Paragraph({ style: 'FootnoteText', children: runs })] })];
  }
}

/** A text run with its marks; a linked run is wrapped in its link. */
function textRun(text: string, marks: readonly Mark[]): ParagraphChild {
  const has = (type: string) => marks.some((mark) => mark.type === type);
  const href = marks.find((mark) => mark.type === 'link')?.attrs?.href;
  const linked = typeof href === 'string' && isHttp(href);
  const run = new TextRun({
    text: xmlSafe(text),
    ...(has('bold') ? { bold: true } : {}),
    ...(has('italic') ? { italics: true } : {}),
    ...(has('underline') ? { underline: {} } : {}),
    ...(has('strike') ? { strike: true } : {}),
    ...(linked ? { style: 'Hyperlink' } : {}),
    ...(rtlChar.test(text) ? { rightToLeft: true } : {}),
  });
  return linked ? new ExternalHyperlink({ link: (href as string).trim(), children: [run] }) : run;
}

function creditText(record: ImageRecord): string {
  const parts: string[] = [];
  if (typeof record.author === 'string' && record.author.trim()) parts.push(record.author.trim());
  const licence = typeof record.license === 'string' ? record.license : '';
  if (licence && licence !== 'unknown') parts.push(licenceShortName(licence));
  return parts.join(', ');
}
