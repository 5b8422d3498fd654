// The ODT's text body: title page, dedication, acknowledgements, chapters and bibliography,
// with notes as real footnotes and images as frames of pictures stored in the package.

import type { Chapter, ContentNode, Mark, TextRun } from '../../model/types';
import type { ExportContext } from '../context';
import {
  figureCaptionText,
  figureParts,
  freeTextParagraphs,
  headingLevel,
  noteShape,
  pdfPageParts,
  SectionCounter,
  xrefLabel,
} from '../formats/content';
import { imageSize, type ImageStore, type StoredImage } from '../formats/images';
import { escapeXml, xmlSafe } from '../formats/xml';
import { chapterKicker } from '../labels';

/** Width of the text area in cm: A4 less the 3 cm and 2.5 cm side margins. */
const textWidth = 16.5;

const paragraph = (style: string, inner = '') =>
  inner ? `<text:p text:style-name="${style}">${inner}</text:p>` : `<text:p text:style-name="${style}"/>`;
const pageBreak = () => paragraph('PageBreak');

/** Text with tabs as tab elements and runs of spaces kept (XML would fold them into one). */
export function odtText(text: string): string {
  return escapeXml(text.replace(/\r?\n/g, ' '))
    .replace(/\t/g, '<text:tab/>')
    .replace(/ {2,}/g, (run) => ` <text:s text:c="${run.length - 1}"/>`);
}

const markStyles: ReadonlyArray<[string, string]> = [
  ['bold', 'T_b'],
  ['italic', 'T_i'],
  ['underline', 'T_u'],
  ['strike', 'T_s'],
];

function markedText(text: string, marks: readonly Mark[] | undefined): string {
  let xml = odtText(text);
  for (const [type, style] of markStyles)
    if (marks?.some((mark) => mark.type === type)) xml = `<text:span text:style-name="${style}">${xml}</text:span>`;
  const link = marks?.find((mark) => mark.type === 'link');
  const href = typeof link?.attrs?.href === 'string' ? link.attrs.href.trim() : '';
  if (href && /^(https?:|mailto:)/i.test(href)) xml = `<text:a xlink:type="simple" xlink:href="${escapeXml(href)}">${xml}</text:a>`;
  return xml;
}

function runsXml(runs: readonly TextRun[]): string {
  return runs.map((run) => (run.italic ? `<text:span text:style-name="T_i">${odtText(run.text)}</text:span>` : odtText(run.text))).join('');
}

interface ChapterState {
  counter: SectionCounter;
  fallback: { next: number };
}

export class OdtBodyWriter {
  private frames = 0;
  private readonly noteIds = new Set<string>();

  constructor(
    private readonly ctx: ExportContext,
    private readonly pictures: ImageStore,
  ) {}

  build(): string {
    const { view, labels } = this.ctx;
    const meta = view.meta;
    const out: string[] = [...this.titlePage(), pageBreak()];
    const dedication = freeTextParagraphs(meta.dedication);
    if (dedication.length) out.push(...dedication.map((text) => paragraph('P_right', linesXml(text))), pageBreak());
    const acknowledgements = freeTextParagraphs(meta.acknowledgements);
    const ackHeading = `<text:h text:style-name="Heading_1" text:outline-level="1">${odtText(labels.acknowledgements)}</text:h>`;
    const ackBody = acknowledgements.map((text) => paragraph('Standard', linesXml(text)));
    const ackAtStart = meta.acknowledgementsPosition === 'start';
    if (acknowledgements.length && ackAtStart) out.push(ackHeading, ...ackBody, pageBreak());
    view.chapters.forEach((chapter, i) => {
      if (i > 0) out.push(pageBreak());
      out.push(...this.chapter(chapter));
    });
    if (this.ctx.bibliography.length) {
      const title = meta.bibliographyTitle?.trim() || labels.bibliography;
      out.push(pageBreak(), `<text:h text:style-name="Heading_1" text:outline-level="1">${odtText(title)}</text:h>`);
      for (const entry of this.ctx.bibliography) out.push(paragraph('Biblio', runsXml(entry.runs)));
    }
    if (acknowledgements.length && !ackAtStart) out.push(pageBreak(), ackHeading, ...ackBody);
    return out.join('\n');
  }

  private titlePage(): string[] {
    const { meta } = this.ctx.view;
    const l = this.ctx.labels;
    const centred = (text: string | undefined, prefix = '') => (text?.trim() ? [paragraph('P_center', odtText(prefix + text.trim()))] : []);
    const candidate = meta.author?.trim()
      ? [
          paragraph(
            'P_center',
            odtText(`${l.candidate} ${meta.author.trim()}${meta.studentId?.trim() ? ` — ${l.studentId} ${meta.studentId.trim()}` : ''}`),
          ),
        ]
      : [];
    return [
      paragraph('P_center'),
      ...centred(meta.university),
      ...centred(meta.department),
      ...centred(meta.degree, `${l.degreeIn} `),
      paragraph('P_center'),
      ...centred(meta.thesisType),
      paragraph('Title', odtText(meta.title?.trim() || 'Tesi')),
      ...(meta.subtitle?.trim() ? [paragraph('Subtitle', odtText(meta.subtitle.trim()))] : []),
      paragraph('P_center'),
      ...centred(meta.supervisor, `${l.supervisor} `),
      ...centred(meta.coSupervisor, `${l.coSupervisor} `),
      ...candidate,
      ...centred(meta.academicYear, `${l.academicYear} `),
    ];
  }

  private chapter(chapter: Chapter): string[] {
    const number = this.ctx.outline.chapterNumber[chapter.id] ?? '';
    const out: string[] = [];
    if (number) out.push(paragraph('ChapterKicker', odtText(chapterKicker(number, this.ctx.lang))));
    out.push(`<text:h text:style-name="Heading_1" text:outline-level="1">${odtText(chapter.title ?? '')}</text:h>`);
    const state: ChapterState = { counter: new SectionCounter(number), fallback: { next: 0 } };
    for (const node of chapter.content.content ?? []) out.push(this.block(node, state, 0));
    return out;
  }

  private blocks(nodes: readonly ContentNode[], state: ChapterState, depth: number): string {
    return nodes.map((node) => this.block(node, state, depth)).join('');
  }

  private block(node: ContentNode, state: ChapterState, depth: number): string {
    const children = node.content ?? [];
    switch (node.type) {
      case 'paragraph': {
        const align = node.attrs?.textAlign;
        const style = align === 'center' ? 'P_center' : align === 'right' ? 'P_right' : align === 'justify' ? 'P_justify' : 'Standard';
        return paragraph(style, this.inline(children, state));
      }
      case 'heading': {
        const level = headingLevel(node);
        const number = state.counter.next(node);
        return `<text:h text:style-name="Heading_${level}" text:outline-level="${level}">${number ? `${odtText(number)} ` : ''}${this.inline(children, state)}</text:h>`;
      }
      case 'bulletList':
      case 'orderedList':
        return this.list(node, state, depth);
      case 'blockquote':
        return this.quote(children, state);
      case 'horizontalRule':
        return paragraph('HR');
      case 'figure': {
        const parts = figureParts(this.ctx, node);
        const caption = figureCaptionText(parts);
        return (
          paragraph('P_center', parts.src ? this.frame(parts.src, parts.width) : '') +
          (caption ? paragraph('Caption', odtText(caption)) : '')
        );
      }
      case 'pdfPage': {
        const { notice, src } = pdfPageParts(this.ctx, node);
        return paragraph('P_center', src ? this.frame(src, 100) : '') + paragraph('Caption', odtText(notice));
      }
      case 'youtube': {
        const address = typeof node.attrs?.src === 'string' ? node.attrs.src.trim() : '';
        const link = /^https?:/i.test(address)
          ? `<text:a xlink:type="simple" xlink:href="${escapeXml(address)}">${odtText(address)}</text:a>`
          : odtText(address);
        return paragraph('Standard', `${odtText(`▶ ${this.ctx.labels.video}: `)}${link}`);
      }
      case 'text':
      case 'hardBreak':
      case 'anchor':
      case 'xref':
      case 'cite':
      case 'footnote':
        return paragraph('Standard', this.inline([node], state));
      default:
        return this.blocks(children, state, depth);
    }
  }

  private list(node: ContentNode, state: ChapterState, depth: number): string {
    const ordered = node.type === 'orderedList';
    const start = Math.floor(Number(node.attrs?.start ?? 1));
    const items = (node.content ?? []).map((item, i) => {
      const startValue = ordered && i === 0 && Number.isFinite(start) && start !== 1 ? ` text:start-value="${Math.max(0, start)}"` : '';
      const body = this.blocks(item.type === 'listItem' ? (item.content ?? []) : [item], state, depth + 1);
      return `<text:list-item${startValue}>${body || paragraph('Standard')}</text:list-item>`;
    });
    if (!items.length) return '';
    // Only the outermost list names its style; nested lists take the level below it.
    const style = depth === 0 ? ` text:style-name="${ordered ? 'L_number' : 'L_bullet'}"` : '';
    return `<text:list${style}>${items.join('')}</text:list>`;
  }

  /** A quotation: the inline content of every block inside, one `Quote` paragraph each. */
  private quote(nodes: readonly ContentNode[], state: ChapterState): string {
    return nodes
      .map((node) => {
        if (node.type === 'paragraph' || node.type === 'heading') return paragraph('Quote', this.inline(node.content ?? [], state));
        if (node.type === 'figure' || node.type === 'horizontalRule' || node.type === 'pdfPage' || node.type === 'youtube')
          return this.block(node, state, 0);
        return this.quote(node.content ?? [], state);
      })
      .join('');
  }

  /** A picture frame anchored as a character; only data addresses are embedded. */
  private frame(src: string, widthPercent: number): string {
    const stored: StoredImage | null = this.pictures.add(src);
    if (!stored) return '';
    const width = textWidth * Math.min(1, Math.max(0.1, widthPercent / 100));
    const size = imageSize(stored.bytes, stored.mime);
    const height = size ? (width * size.height) / size.width : width * 0.66;
    this.frames++;
    return (
      `<draw:frame draw:style-name="fr1" draw:name="Immagine${this.frames}" text:anchor-type="as-char" svg:width="${width.toFixed(2)}cm" svg:height="${height.toFixed(2)}cm" draw:z-index="0">` +
      `<draw:image xlink:href="Pictures/${stored.name}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" draw:mime-type="${escapeXml(stored.mime)}"/>` +
      '</draw:frame>'
    );
  }

  private inline(nodes: readonly ContentNode[], state: ChapterState): string {
    let xml = '';
    for (const node of nodes) {
      switch (node.type) {
        case 'text':
          xml += markedText(node.text ?? '', node.marks);
          break;
        case 'hardBreak':
          xml += '<text:line-break/>';
          break;
        case 'anchor':
          break;
        case 'xref':
          xml += odtText(xrefLabel(this.ctx, node).label);
          break;
        case 'footnote':
        case 'cite': {
          const shape = noteShape(this.ctx, node, state.fallback);
          if (shape.kind === 'note') xml += this.footnote(shape.id, shape.number, shape.runs);
          else if (shape.kind === 'inline') xml += runsXml(shape.runs);
          break;
        }
        default:
          xml += this.inline(node.content ?? [], state);
      }
    }
    return xml;
  }

  private footnote(id: string, number: number, runs: readonly TextRun[]): string {
    let noteId = `ftn${xmlSafe(id).replace(/[^A-Za-z0-9_-]/g, '_')}`;
    while (this.noteIds.has(noteId)) noteId += '_';
    this.noteIds.add(noteId);
    return (
      `<text:note text:id="${noteId}" text:note-class="footnote"><text:note-citation>${number}</text:note-citation>` +
      `<text:note-body>${paragraph('Footnote', runsXml(runs))}</text:note-body></text:note>`
    );
  }
}

/** A free-text paragraph with its line breaks kept. */
function linesXml(text: string): string {
  return text
    .split(/\r?\n/)
    .map((line) => odtText(line))
    .join('<text:line-break/>');
}
