// The thesis as Markdown (pandoc's dialect, readable by CommonMark readers too): headings,
// emphasis, lists, quotes, images by address and notes as footnote definitions.

import type { Chapter, ContentNode, Mark, TextRun } from '../../model/types';
import { buildExportContext, type ExportContext, type ExportContextOptions } from '../context';
import type { ExportView } from '../exportview';
import {
  chapterHeading,
  figureCaptionText,
  figureParts,
  freeTextParagraphs,
  headingLevel,
  noteShape,
  pdfPageParts,
  present,
  SectionCounter,
  xrefLabel,
} from '../formats/content';
import { escapeLineStart, escapeMarkdown } from './escape';

interface MarkdownMark {
  key: string;
  open: string;
  close: string;
}

/** Marks in the order they nest, the link outermost; underline has no Markdown form. */
function markdownMarks(marks: readonly Mark[] | undefined): MarkdownMark[] {
  const out: MarkdownMark[] = [];
  const has = (type: string) => marks?.some((mark) => mark.type === type);
  const link = marks?.find((mark) => mark.type === 'link');
  const href = typeof link?.attrs?.href === 'string' ? link.attrs.href.trim() : '';
  if (href && /^(https?:|mailto:|#)/i.test(href)) out.push({ key: `link ${href}`, open: '[', close: `](${linkTarget(href)})` });
  if (has('bold')) out.push({ key: 'bold', open: '**', close: '**' });
  if (has('italic')) out.push({ key: 'italic', open: '*', close: '*' });
  if (has('strike')) out.push({ key: 'strike', open: '~~', close: '~~' });
  return out;
}

/** An address inside round brackets: spaces, brackets and angle brackets percent-encoded. */
function linkTarget(href: string): string {
  return href.replace(/[\s()<>]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
}

/** Note ids as footnote labels: no spaces, carets or brackets. */
function noteLabel(id: string): string {
  return `[^${id.replace(/[^A-Za-z0-9_-]/g, '-')}]`;
}

/** State of one chapter while it is written. */
interface ChapterState {
  definitions: string[];
  fallback: { next: number };
}

/**
 * Inline content with marks opened and closed as runs change, so that neighbouring runs
 * never produce "**a****b**"; white space at a run's edge goes outside its markers, where
 * Markdown expects it.
 */
class InlineWriter {
  private out = '';
  private stack: MarkdownMark[] = [];
  private pendingSpace = '';

  text(text: string, marks: MarkdownMark[]): void {
    const clean = text.replace(/\r?\n/g, ' ');
    const match = /^(\s*)([\s\S]*?)(\s*)$/.exec(clean)!;
    const [, lead, core, trail] = match;
    if (!core) {
      this.pendingSpace += lead;
      return;
    }
    let common = 0;
    while (common < this.stack.length && common < marks.length && this.stack[common].key === marks[common].key) common++;
    while (this.stack.length > common) this.out += this.stack.pop()!.close;
    this.out += this.pendingSpace + lead;
    this.pendingSpace = '';
    for (const mark of marks.slice(common)) {
      this.out += mark.open;
      this.stack.push(mark);
    }
    this.out += escapeMarkdown(core);
    this.pendingSpace = trail;
  }

  /** Markup that is not text (a note reference, a line break): written where it stands. */
  raw(markup: string): void {
    this.out += this.pendingSpace + markup;
    this.pendingSpace = '';
  }

  /** Ends every mark at a line break, so no emphasis spans two lines. */
  closeAll(): void {
    while (this.stack.length) this.out += this.stack.pop()!.close;
  }

  /** The text; white space at its very end is dropped (two spaces would be a line break). */
  finish(): string {
    this.closeAll();
    return this.out.replace(/[ \t]+$/, '');
  }
}

const italicMark: MarkdownMark = { key: 'italic', open: '*', close: '*' };

/** Runs of formatted text (notes, bibliography): italic parts between asterisks. */
function runsMarkdown(runs: readonly TextRun[]): string {
  const writer = new InlineWriter();
  for (const run of runs) writer.text(run.text, run.italic ? [italicMark] : []);
  return writer.finish().trim();
}

/** Every line of a block safe from being read as the start of another block. */
function paragraphLines(text: string): string {
  return text
    .split('\n')
    .map((line) => escapeLineStart(line.replace(/^[ \t]+/, '')))
    .join('\n');
}

function indent(text: string, first: string, rest: string): string {
  return text
    .split('\n')
    .map((line, i) => (i === 0 ? first + line : line ? rest + line : line))
    .join('\n');
}

export class MarkdownBuilder {
  constructor(private readonly ctx: ExportContext) {}

  build(): string {
    const { view, labels } = this.ctx;
    const meta = view.meta;
    const blocks: string[] = [];
    blocks.push(`# ${escapeMarkdown(meta.title?.trim() || 'Tesi')}`);
    if (meta.subtitle?.trim()) blocks.push(runsMarkdown([{ text: meta.subtitle.trim(), italic: true }]));
    const yearPart = meta.academicYear?.trim() ? `A.A. ${meta.academicYear.trim()}` : '';
    const people = present(meta.author, meta.university, yearPart);
    if (people.length) blocks.push(escapeMarkdown(people.join(' · ')));
    const dedication = (meta.dedication ?? '').trim();
    if (dedication)
      blocks.push(
        dedication
          .split(/\r?\n/)
          .map((line) => (line.trim() ? `> ${runsMarkdown([{ text: line.trim(), italic: true }])}` : '>'))
          .join('\n'),
      );
    const acknowledgements = freeTextParagraphs(meta.acknowledgements);
    const ackAtStart = meta.acknowledgementsPosition === 'start';
    if (acknowledgements.length && ackAtStart)
      blocks.push(`## ${escapeMarkdown(labels.acknowledgements)}`, ...acknowledgements.map(freeText));
    for (const chapter of view.chapters) blocks.push(...this.chapter(chapter));
    if (this.ctx.bibliography.length) {
      const title = meta.bibliographyTitle?.trim() || labels.bibliography;
      blocks.push(`# ${escapeMarkdown(title)}`, this.ctx.bibliography.map((entry) => `- ${runsMarkdown(entry.runs)}`).join('\n'));
    }
    if (acknowledgements.length && !ackAtStart)
      blocks.push(`# ${escapeMarkdown(labels.acknowledgements)}`, ...acknowledgements.map(freeText));
    return `${blocks.filter((block) => block !== '').join('\n\n')}\n`;
  }

  private chapter(chapter: Chapter): string[] {
    const state: ChapterState = { definitions: [], fallback: { next: 0 } };
    const counter = new SectionCounter(this.ctx.outline.chapterNumber[chapter.id] ?? '');
    const out = [`# ${headingText(chapterHeading(this.ctx, chapter))}`];
    for (const node of chapter.content.content ?? []) out.push(this.block(node, state, counter));
    if (state.definitions.length) out.push(state.definitions.join('\n'));
    return out;
  }

  private blocks(nodes: readonly ContentNode[], state: ChapterState, counter: SectionCounter): string {
    return nodes
      .map((node) => this.block(node, state, counter))
      .filter((block) => block !== '')
      .join('\n\n');
  }

  private block(node: ContentNode, state: ChapterState, counter: SectionCounter): string {
    const children = node.content ?? [];
    switch (node.type) {
      case 'paragraph':
        return paragraphLines(this.inline(children, state));
      case 'heading': {
        const number = counter.next(node);
        const text = this.inline(children, state).replace(/\n/g, ' ');
        return `${'#'.repeat(headingLevel(node))} ${number ? `${number} ` : ''}${headingText(text, false)}`;
      }
      case 'bulletList':
      case 'orderedList':
        return this.list(node, state, counter);
      case 'blockquote':
        return this.blocks(children, state, counter)
          .split('\n')
          .map((line) => (line ? `> ${line}` : '>'))
          .join('\n');
      case 'horizontalRule':
        return '---';
      case 'figure':
        return this.figure(node);
      case 'pdfPage':
        return `*\\[${escapeMarkdown(pdfPageParts(this.ctx, node).notice)}\\]*`;
      case 'youtube': {
        const address = typeof node.attrs?.src === 'string' ? node.attrs.src.trim() : '';
        const label = `▶ ${escapeMarkdown(this.ctx.labels.video)}`;
        return address ? `[${label}](${linkTarget(address)})` : label;
      }
      case 'text':
      case 'hardBreak':
      case 'anchor':
      case 'xref':
      case 'cite':
      case 'footnote':
        return paragraphLines(this.inline([node], state));
      default:
        return this.blocks(children, state, counter);
    }
  }

  private list(node: ContentNode, state: ChapterState, counter: SectionCounter): string {
    const ordered = node.type === 'orderedList';
    const startAttr = Number(node.attrs?.start ?? 1);
    const start = Number.isFinite(startAttr) ? Math.max(0, Math.floor(startAttr)) : 1;
    const items = (node.content ?? []).map((item, i) => {
      const marker = ordered ? `${start + i}. ` : '- ';
      const body = this.blocks(item.type === 'listItem' ? (item.content ?? []) : [item], state, counter);
      // Continuation lines line up with the item's text, at least three spaces in.
      return indent(body || '', marker, ' '.repeat(Math.max(3, marker.length)));
    });
    const tight = (node.content ?? []).every((item) => (item.content ?? []).length <= 1);
    return items.join(tight ? '\n' : '\n\n');
  }

  private figure(node: ContentNode): string {
    const parts = figureParts(this.ctx, node);
    const lines: string[] = [];
    if (parts.src && !/^data:/i.test(parts.src.trim())) lines.push(`![${escapeMarkdown(parts.caption)}](${linkTarget(parts.src.trim())})`);
    const caption = figureCaptionText(parts);
    if (caption) lines.push(runsMarkdown([{ text: caption, italic: true }]));
    return lines.join('\n');
  }

  private inline(nodes: readonly ContentNode[], state: ChapterState): string {
    const writer = new InlineWriter();
    for (const node of nodes) {
      switch (node.type) {
        case 'text':
          writer.text(node.text ?? '', markdownMarks(node.marks));
          break;
        case 'hardBreak':
          writer.closeAll();
          writer.raw('  \n');
          break;
        case 'anchor':
          if (typeof node.attrs?.id === 'string' && /^[A-Za-z0-9_-]+$/.test(node.attrs.id)) writer.raw(`<a id="g-${node.attrs.id}"></a>`);
          break;
        case 'xref':
          writer.text(xrefLabel(this.ctx, node).label, []);
          break;
        case 'footnote':
        case 'cite': {
          const shape = noteShape(this.ctx, node, state.fallback);
          if (shape.kind === 'note') {
            // A reference inside link text would take the link along: marks end first.
            writer.closeAll();
            writer.raw(noteLabel(shape.id));
            state.definitions.push(`${noteLabel(shape.id)}: ${runsMarkdown(shape.runs).replace(/\n/g, ' ')}`);
          } else if (shape.kind === 'inline') for (const run of shape.runs) writer.text(run.text, run.italic ? [italicMark] : []);
          break;
        }
        default:
          writer.raw(this.inline(node.content ?? [], state));
      }
    }
    return writer.finish();
  }
}

/** Heading text: one line, a closing run of "#" kept as text. */
function headingText(text: string, escape = true): string {
  const line = escape ? escapeMarkdown(text.replace(/\s+/g, ' ').trim()) : text.trim();
  return line.replace(/(\s)(#+)$/, (_, space: string, hashes: string) => `${space}${hashes.replace(/#/g, '\\#')}`);
}

function freeText(paragraph: string): string {
  return paragraphLines(paragraph.split(/\r?\n/).map(escapeMarkdown).join('  \n'));
}

/** The thesis as Markdown, from an export view built in `print` mode. */
export function buildMarkdown(view: ExportView, options: ExportContextOptions = {}): string {
  return new MarkdownBuilder(buildExportContext(view, 'print', options)).build();
}
