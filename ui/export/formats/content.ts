// What the text-based exporters read from a chapter's nodes, the same way the typeset
// document does: section numbers, figure captions and images, attachment notices, notes.

import type { Chapter, ContentNode, ImageRecord, TextRun } from '../../model/types';
import type { ExportContext } from '../context';
import { licenceShortName } from '../html';

/** Numbers of the level-2 and level-3 headings of one chapter, as the outline counts them. */
export class SectionCounter {
  private section = 0;
  private subsection = 0;

  constructor(private readonly chapterNumber: string) {}

  /** The number of the next heading ("2.1", "2.1.3"), or "" when it takes none. */
  next(node: ContentNode): string {
    const raw = node.attrs?.level;
    const level = raw === undefined || raw === null ? 2 : Number(raw);
    let local = '';
    if (level === 2) {
      this.section++;
      this.subsection = 0;
      local = `${this.section}`;
    } else if (level === 3) {
      this.subsection++;
      local = `${this.section}.${this.subsection}`;
    } else return '';
    return this.chapterNumber ? `${this.chapterNumber}.${local}` : local;
  }
}

/** Heading level as written: 3 stays 3, anything else is 2. */
export function headingLevel(node: ContentNode): 2 | 3 {
  return Number(node.attrs?.level ?? 2) === 3 ? 3 : 2;
}

/** "1. Titolo", or the title alone for an unnumbered chapter. */
export function chapterHeading(ctx: ExportContext, chapter: Chapter): string {
  const number = ctx.outline.chapterNumber[chapter.id] ?? '';
  const title = chapter.title ?? '';
  return number ? `${number}. ${title}` : title;
}

export interface FigureParts {
  /** The image address, or null when the figure has none. */
  src: string | null;
  label: string;
  caption: string;
  /** Author and licence short name, or "". */
  credit: string;
  /** Width in percent, 5 to 100. */
  width: number;
}

function imageOf(ctx: ExportContext, node: ContentNode): { src: string | null; record: ImageRecord | null } {
  const imageId = node.attrs?.imageId;
  const record = typeof imageId === 'string' ? (ctx.images.get(imageId) ?? null) : null;
  if (record && typeof record.src === 'string' && record.src) return { src: record.src, record };
  // With a library image named but gone, the figure keeps only its caption.
  if (typeof imageId === 'string' && imageId && !record) return { src: null, record: null };
  const src = node.attrs?.src;
  return { src: typeof src === 'string' && src ? src : null, record };
}

export function figureParts(ctx: ExportContext, node: ContentNode): FigureParts {
  const caption = typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
  const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
  let label = '';
  if (!node.attrs?.plain) {
    const entry = id ? ctx.outline.targets[id] : undefined;
    label = entry && entry.kind === 'figure' ? entry.label : ctx.labels.fig;
  }
  const { src, record } = imageOf(ctx, node);
  const credit: string[] = [];
  if (record) {
    if (typeof record.author === 'string' && record.author.trim()) credit.push(record.author.trim());
    const licence = typeof record.license === 'string' ? record.license : '';
    if (licence && licence !== 'unknown') credit.push(licenceShortName(licence));
  }
  const width = Math.min(100, Math.max(5, Number(node.attrs?.width ?? 80) || 80));
  return { src, label, caption, credit: credit.join(', '), width };
}

/** "Fig. 2.1 — Caption (Author, CC BY)": label and caption joined, the credit in brackets. */
export function figureCaptionText(parts: FigureParts): string {
  const text = [parts.label, parts.caption].filter(Boolean).join(' — ');
  return parts.credit ? `${text} (${parts.credit})` : text;
}

/** The notice under an attachment page, and the page image when there is one. */
export function pdfPageParts(ctx: ExportContext, node: ContentNode): { notice: string; src: string | null } {
  const attachment = typeof node.attrs?.attachmentId === 'string' ? ctx.attachments.get(node.attrs.attachmentId) : undefined;
  const l = ctx.labels;
  if (!attachment) return { notice: l.attachedOriginal, src: null };
  const page = Math.max(1, Math.floor(Number(node.attrs?.page ?? 1)) || 1);
  const pageOf = l.pageOf.replace('{i}', String(page)).replace('{n}', String(attachment.pages));
  const notice = [l.attachedOriginal, `«${attachment.name}»`, pageOf, `SHA-256 ${String(attachment.sha256 ?? '').slice(0, 16)}`].join(
    ' · ',
  );
  const image = attachment.pageImages?.[page - 1];
  return { notice, src: image && typeof image.src === 'string' ? image.src : null };
}

/** What a footnote or citation node prints as. */
export type NoteShape =
  { kind: 'note'; id: string; number: number; runs: TextRun[] } | { kind: 'inline'; runs: TextRun[] } | { kind: 'none' };

/**
 * A footnote, or a citation in a note style, is a numbered note; a citation in an in-text
 * style is its text. A footnote the notes index does not know takes the next number of
 * `fallback`.
 */
export function noteShape(ctx: ExportContext, node: ContentNode, fallback: { next: number }): NoteShape {
  const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
  const number = id ? ctx.notesIndex.numbers[id] : undefined;
  const ownText = (): TextRun[] => [{ text: String(node.attrs?.text ?? '') }];
  if (number !== undefined) {
    const indexed = ctx.notes.get(id);
    return { kind: 'note', id, number, runs: indexed ? indexed.text : node.type === 'footnote' ? ownText() : [] };
  }
  if (node.type === 'cite') {
    const inline = id ? ctx.notesIndex.inline[id] : undefined;
    return inline && inline.length ? { kind: 'inline', runs: inline } : { kind: 'none' };
  }
  if (node.type !== 'footnote') return { kind: 'none' };
  fallback.next++;
  return { kind: 'note', id: id || `n${fallback.next}`, number: fallback.next, runs: ownText() };
}

/** The cross reference's printed label: the target's label, or "[rimando non valido]". */
export function xrefLabel(ctx: ExportContext, node: ContentNode): { label: string; broken: boolean; targetId: string } {
  const targetId = typeof node.attrs?.target === 'string' ? node.attrs.target : '';
  const target = targetId ? ctx.outline.targets[targetId] : undefined;
  return target
    ? { label: target.label, broken: false, targetId: target.id }
    : { label: `[${ctx.labels.brokenRef}]`, broken: true, targetId };
}

/** Metadata line parts that are set, trimmed. */
export function present(...values: Array<string | undefined | null>): string[] {
  return values.map((value) => (value ?? '').trim()).filter((value) => value !== '');
}

/** Paragraphs of a free text (dedication, acknowledgements): split at blank lines. */
export function freeTextParagraphs(text: string | undefined): string[] {
  return (text ?? '')
    .split(/\r?\n\s*\r?\n/)
    .map((part) => part.trim())
    .filter((part) => part !== '');
}
