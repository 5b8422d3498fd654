// The thesis as plain text: upper-case headings underlined with "=", notes as numbers in
// square brackets listed after each chapter.

import type { Chapter, ContentNode } from '../../model/types';
import { runsText } from '../../citations/runs';
import { buildExportContext, type ExportContext, type ExportContextOptions } from '../context';
import type { ExportView } from '../exportview';
import {
  chapterHeading,
  figureCaptionText,
  figureParts,
  freeTextParagraphs,
  noteShape,
  pdfPageParts,
  present,
  SectionCounter,
  xrefLabel,
} from '../formats/content';

interface ChapterState {
  notes: Array<{ number: number; text: string }>;
  fallback: { next: number };
  counter: SectionCounter;
}

export class PlainTextBuilder {
  private readonly lines: string[] = [];

  constructor(private readonly ctx: ExportContext) {}

  build(): string {
    const { view, labels } = this.ctx;
    const meta = view.meta;
    const locale = this.ctx.lang;
    this.lines.push((meta.title?.trim() || 'Tesi').toLocaleUpperCase(locale));
    if (meta.subtitle?.trim()) this.lines.push(meta.subtitle.trim());
    this.lines.push('');
    const people = present(meta.author, meta.university, meta.academicYear);
    if (people.length) this.lines.push(people.join(' – '), '');
    if ((meta.dedication ?? '').trim()) this.lines.push((meta.dedication ?? '').trim(), '');
    for (const chapter of view.chapters) this.chapter(chapter);
    if (this.ctx.bibliography.length) {
      const title = meta.bibliographyTitle?.trim() || labels.bibliography;
      this.lines.push('', '', title.toLocaleUpperCase(locale), '');
      for (const entry of this.ctx.bibliography) this.lines.push(runsText(entry.runs));
    }
    // Acknowledgements close the text file wherever the thesis places them.
    const acknowledgements = freeTextParagraphs(meta.acknowledgements);
    if (acknowledgements.length) this.lines.push('', '', labels.acknowledgements.toLocaleUpperCase(locale), '', ...acknowledgements);
    return `${this.lines
      .join('\n')
      .replace(/\n{4,}/g, '\n\n\n')
      .replace(/\n+$/, '')}\n`;
  }

  private chapter(chapter: Chapter): void {
    const heading = chapterHeading(this.ctx, chapter).replace(/\s+/g, ' ').trim().toLocaleUpperCase(this.ctx.lang);
    this.lines.push('', '', heading, '='.repeat(Math.min(60, Math.max(1, Array.from(heading).length))), '');
    const state: ChapterState = {
      notes: [],
      fallback: { next: 0 },
      counter: new SectionCounter(this.ctx.outline.chapterNumber[chapter.id] ?? ''),
    };
    for (const node of chapter.content.content ?? []) this.block(node, state);
    if (state.notes.length) {
      this.lines.push('', '----');
      for (const note of state.notes) this.lines.push(`[${note.number}] ${note.text}`);
    }
  }

  private block(node: ContentNode, state: ChapterState, prefix = ''): void {
    const children = node.content ?? [];
    const push = (text: string) => this.lines.push(prefix + text);
    switch (node.type) {
      case 'paragraph':
        push(this.inline(children, state));
        return;
      case 'heading': {
        const number = state.counter.next(node);
        if (this.lines[this.lines.length - 1] !== '') this.lines.push('');
        push(`${number ? `${number} ` : ''}${this.inline(children, state)}`);
        return;
      }
      case 'bulletList':
      case 'orderedList':
        for (const item of children) {
          const blocks = item.type === 'listItem' ? (item.content ?? []) : [item];
          const [first, ...rest] = blocks;
          const firstText = first && first.type === 'paragraph' ? this.inline(first.content ?? [], state) : '';
          push(`• ${firstText}`);
          if (first && first.type !== 'paragraph') this.block(first, state, `${prefix}  `);
          for (const block of rest) this.block(block, state, `${prefix}  `);
        }
        return;
      case 'horizontalRule':
        return;
      case 'figure':
        push(`[${figureCaptionText(figureParts(this.ctx, node))}]`);
        return;
      case 'pdfPage':
        push(`[${pdfPageParts(this.ctx, node).notice}]`);
        return;
      case 'youtube':
        push(`${this.ctx.labels.video}: ${typeof node.attrs?.src === 'string' ? node.attrs.src.trim() : ''}`);
        return;
      case 'text':
      case 'hardBreak':
      case 'anchor':
      case 'xref':
      case 'cite':
      case 'footnote':
        push(this.inline([node], state));
        return;
      default:
        for (const child of children) this.block(child, state, prefix);
    }
  }

  private inline(nodes: readonly ContentNode[], state: ChapterState): string {
    let text = '';
    for (const node of nodes) {
      switch (node.type) {
        case 'text':
          text += (node.text ?? '').replace(/\r?\n/g, ' ');
          break;
        case 'hardBreak':
          text += '\n';
          break;
        case 'xref':
          text += xrefLabel(this.ctx, node).label;
          break;
        case 'footnote':
        case 'cite': {
          const shape = noteShape(this.ctx, node, state.fallback);
          if (shape.kind === 'note') {
            text += `[${shape.number}]`;
            state.notes.push({ number: shape.number, text: runsText(shape.runs).replace(/\s*\n\s*/g, ' ') });
          } else if (shape.kind === 'inline') text += runsText(shape.runs);
          break;
        }
        case 'anchor':
          break;
        default:
          text += this.inline(node.content ?? [], state);
      }
    }
    return text;
  }
}

/** The thesis as plain text, from an export view built in `print` mode. */
export function buildPlainText(view: ExportView, options: ExportContextOptions = {}): string {
  return new PlainTextBuilder(buildExportContext(view, 'print', options)).build();
}
