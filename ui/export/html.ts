// The typeset document: the HTML of the thesis body with the `gx-` classes that the page
// and base stylesheets lay out. One builder serves printing (`print`) and the web site (`web`).

import type { Chapter, ContentNode, ImageRecord, Mark, OutlineEntry } from '../model/types';
import type { ExportContext } from './context';
import { escapeHtml } from '../text/escape';
import { runsToHtml } from '../citations/runs';
import { youtubeId } from '../model/youtube';
import { chapterKicker } from './labels';
import { exportPalette } from './paper';
import { linkRuns, normaliseUrl, qrSvg, shortUrl, type QrEntry } from './qr';

export interface DocumentOptions {
  /** Title page, dedication, opening acknowledgements and contents (default true). */
  front?: boolean;
  /** Bibliography, QR appendix, closing acknowledgements and appendix chapters (default true). */
  back?: boolean;
  /** Chapters to include; absent means all. */
  chapters?: ReadonlySet<string>;
  /** Include the contents (default: the thesis setting). */
  toc?: boolean;
  /** Page numbers in the contents (default: in print mode). */
  tocPages?: boolean;
}

/** The anchor of a chapter, heading, figure or bookmark. */
export const anchorId = (id: string) => `g-${id}`;

const safeHref = (href: unknown): string | null => {
  if (typeof href !== 'string') return null;
  const trimmed = href.trim();
  if (trimmed.startsWith('#')) return trimmed;
  return /^(https?:|mailto:)/i.test(trimmed) ? trimmed : null;
};

/**
 * An image address for an attribute. Inline images run to megabytes and hardly ever hold a
 * character to escape: a search is several times cheaper than a replace that finds nothing.
 */
function escapeSource(src: string): string {
  return /[&<>"']/.test(src) ? escapeHtml(src) : src;
}

function textWithBreaks(text: string): string {
  return escapeHtml(text).replace(/\r?\n/g, '<br>');
}

/** Paragraphs of a free text: split at blank lines, line breaks kept. */
function freeTextParagraphs(text: string): string {
  return text
    .split(/\r?\n\s*\r?\n/)
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .map((part) => `<p>${textWithBreaks(part)}</p>`)
    .join('');
}

function alignStyle(node: ContentNode): string {
  const align = node.attrs?.textAlign;
  return align === 'left' || align === 'center' || align === 'right' ? ` style="text-align:${align}"` : '';
}

const qrGlyph =
  '<svg class="gx-qr-glyph" viewBox="0 0 8 8" aria-hidden="true"><rect x="0" y="0" width="3.4" height="3.4" rx="0.6"/><rect x="4.6" y="0" width="3.4" height="3.4" rx="0.6"/><rect x="0" y="4.6" width="3.4" height="3.4" rx="0.6"/><rect x="4.6" y="4.6" width="3.4" height="3.4" rx="0.6"/></svg>';

/** State of one chapter while it is written. */
interface ChapterWriter {
  chapter: Chapter;
  number: string;
  section: number;
  subsection: number;
  /** Addresses that already have a QR box in this chapter. */
  boxed: Set<string>;
  /** Boxes waiting for the end of the paragraph being written. */
  pending: string[];
  /** Notes of the chapter, for the web mode's endnotes. */
  endnotes: Array<{ id: string; number: number; html: string }>;
  /** Footnote numbers given here when the notes index has none. */
  fallbackNumber: number;
}

export class DocumentBuilder {
  private readonly printing: boolean;
  private readonly qrColors: { color?: string; background?: string | null };
  private readonly included: ReadonlySet<string>;

  constructor(
    private readonly ctx: ExportContext,
    private readonly options: DocumentOptions = {},
  ) {
    this.printing = ctx.mode === 'print';
    const palette = exportPalette(ctx.view.layout);
    this.qrColors = palette?.dark ? { color: '#111111', background: '#FFFFFF' } : {};
    this.included = new Set(this.chapters().map((chapter) => chapter.id));
  }

  /** The chapters written, in order. */
  chapters(): Chapter[] {
    const back = this.options.back !== false;
    const chosen = this.options.chapters;
    return this.ctx.view.chapters.filter((chapter) => (chapter.appendix ? back : !chosen || chosen.has(chapter.id)));
  }

  build(): string {
    const { view } = this.ctx;
    const front = this.options.front !== false;
    const back = this.options.back !== false;
    const meta = view.meta;
    const parts: string[] = [];
    const ackText = (meta.acknowledgements ?? '').trim();
    if (front) {
      parts.push(this.titlePage());
      if ((meta.dedication ?? '').trim()) parts.push(`<section class="gx-dedication">${freeTextParagraphs(meta.dedication)}</section>`);
      if (ackText && meta.acknowledgementsPosition === 'start') parts.push(this.acknowledgements('gx-ack-start'));
      if (this.options.toc ?? meta.includeToc !== false) parts.push(this.contents());
    }
    const chapters = this.chapters();
    chapters.forEach((chapter, i) => parts.push(this.chapter(chapter, i === 0)));
    if (back) {
      if (this.ctx.bibliography.length) parts.push(this.bibliography());
      if (this.printing && this.ctx.qrMode === 'appendix' && this.ctx.qr.entries.length) parts.push(this.qrAppendix());
      if (ackText && meta.acknowledgementsPosition !== 'start') parts.push(this.acknowledgements('gx-ack-end'));
    }
    return parts.join('\n');
  }

  private titlePage(): string {
    const { meta } = this.ctx.view;
    const l = this.ctx.labels;
    const line = (cls: string, value: string | undefined, tag = 'div') =>
      value && value.trim() ? `<${tag} class="${cls}">${escapeHtml(value.trim())}</${tag}>` : '';
    const people: string[] = [];
    const left: string[] = [];
    if (meta.supervisor?.trim())
      left.push(`<div class="gx-role">${escapeHtml(l.supervisor)}</div><div class="gx-person">${escapeHtml(meta.supervisor.trim())}</div>`);
    if (meta.coSupervisor?.trim())
      left.push(
        `<div class="gx-role gx-role-co">${escapeHtml(l.coSupervisor)}</div><div class="gx-person">${escapeHtml(meta.coSupervisor.trim())}</div>`,
      );
    people.push(`<div class="gx-supervisors">${left.join('')}</div>`);
    const right: string[] = [];
    if (meta.author?.trim())
      right.push(`<div class="gx-role">${escapeHtml(l.candidate)}</div><div class="gx-person">${escapeHtml(meta.author.trim())}</div>`);
    if (meta.studentId?.trim())
      right.push(`<div class="gx-matricola">${escapeHtml(l.studentId)} ${escapeHtml(meta.studentId.trim())}</div>`);
    people.push(`<div class="gx-candidate">${right.join('')}</div>`);
    return [
      '<section class="gx-title-page">',
      line('gx-uni', meta.university),
      line('gx-dept', meta.department),
      meta.degree?.trim() ? `<div class="gx-degree">${escapeHtml(l.degreeIn)} ${escapeHtml(meta.degree.trim())}</div>` : '',
      '<div class="gx-main-title">',
      line('gx-type', meta.thesisType),
      `<h1 class="gx-thesis-title">${escapeHtml(meta.title?.trim() || l.untitledThesis)}</h1>`,
      line('gx-subtitle', meta.subtitle),
      '</div>',
      `<div class="gx-people">${people.join('')}</div>`,
      meta.academicYear?.trim() ? `<div class="gx-year">${escapeHtml(l.academicYear)} ${escapeHtml(meta.academicYear.trim())}</div>` : '',
      '</section>',
    ].join('');
  }

  private acknowledgements(placement: 'gx-ack-start' | 'gx-ack-end'): string {
    const label = this.ctx.labels.acknowledgements;
    return `<section class="gx-ack ${placement}" id="ringraziamenti"><span class="gx-running">${escapeHtml(label)}</span><h1 class="gx-front-title">${escapeHtml(label)}</h1>${freeTextParagraphs(this.ctx.view.meta.acknowledgements)}</section>`;
  }

  private contents(): string {
    const { labels, outline, view } = this.ctx;
    const tocPages = this.options.tocPages ?? this.printing;
    const back = this.options.back !== false;
    const item = (level: number, href: string, num: string, title: string) =>
      `<li class="gx-toc-l${level}"><a href="${escapeHtml(href)}">` +
      (num ? `<span class="gx-toc-num">${escapeHtml(num)}</span>` : '') +
      `<span class="gx-toc-title">${escapeHtml(title || labels.untitled)}</span>` +
      (tocPages ? `<span class="gx-toc-page" data-href="${escapeHtml(href)}"></span>` : '') +
      '</a></li>';
    const rows: string[] = [];
    for (const entry of outline.list) {
      if (!this.included.has(entry.chapterId)) continue;
      if (entry.kind === 'chapter') rows.push(item(1, `#${anchorId(entry.id)}`, entry.number, entry.title));
      else if (entry.kind === 'section' && (entry.level === 2 || entry.level === 3))
        rows.push(item(entry.level, `#${anchorId(entry.id)}`, entry.number, entry.title));
    }
    if (back) {
      if (this.ctx.bibliography.length) rows.push(item(1, '#bibliografia', '', view.meta.bibliographyTitle?.trim() || labels.bibliography));
      if (this.printing && this.ctx.qrMode === 'appendix' && this.ctx.qr.entries.length)
        rows.push(item(1, '#collegamenti', '', labels.links));
      if ((view.meta.acknowledgements ?? '').trim() && view.meta.acknowledgementsPosition !== 'start')
        rows.push(item(1, '#ringraziamenti', '', labels.acknowledgements));
    }
    return `<nav class="gx-toc" id="indice"><h1 class="gx-front-title">${escapeHtml(labels.contents)}</h1><ul>${rows.join('')}</ul></nav>`;
  }

  private chapter(chapter: Chapter, first: boolean): string {
    const { labels, outline } = this.ctx;
    const number = outline.chapterNumber[chapter.id] ?? '';
    const approved = (chapter.approval as { status?: string } | undefined)?.status === 'approved';
    const classes = ['gx-chapter'];
    if (first) classes.push('gx-first-chapter');
    if (approved) classes.push('gx-approved');
    let style = `--ch:'${number ? `${number}.` : ''}'`;
    if (approved) style += `;background-image:url(&quot;${approvedWatermark(labels.approved)}&quot;);background-repeat:repeat`;
    const writer: ChapterWriter = {
      chapter,
      number,
      section: 0,
      subsection: 0,
      boxed: new Set(),
      pending: [],
      endnotes: [],
      fallbackNumber: 0,
    };
    const title = chapter.title ?? '';
    const running = number ? `${number}. ${title}` : title;
    const head =
      '<header class="gx-chapter-head">' +
      (number ? `<div class="gx-chapter-kicker">${escapeHtml(chapterKicker(number, this.ctx.lang))}</div>` : '') +
      `<span class="gx-running">${escapeHtml(running)}</span>` +
      `<h1 class="gx-chapter-title">${escapeHtml(title)}</h1>` +
      '</header>';
    const body = this.blocks(chapter.content.content ?? [], writer);
    let endnotes = '';
    if (!this.printing && writer.endnotes.length) {
      endnotes = `<section class="gx-endnotes"><ol>${writer.endnotes
        .map(
          (note) =>
            `<li id="fn-${escapeHtml(note.id)}" value="${note.number}">${note.html} <a href="#fnref-${escapeHtml(note.id)}" class="gx-fn-back">↩</a></li>`,
        )
        .join('')}</ol></section>`;
    }
    return `<section class="${classes.join(' ')}" id="${escapeHtml(anchorId(chapter.id))}" data-chapter-id="${escapeHtml(chapter.id)}" style="${style}">${head}${body}${endnotes}</section>`;
  }

  private bibliography(): string {
    const title = this.ctx.view.meta.bibliographyTitle?.trim() || this.ctx.labels.bibliography;
    const items = this.ctx.bibliography
      .map((entry) => `<li id="bib-${escapeHtml(entry.sourceId)}">${runsToHtml(entry.runs)}</li>`)
      .join('');
    return `<section class="gx-bib" id="bibliografia"><span class="gx-running">${escapeHtml(title)}</span><h1 class="gx-front-title">${escapeHtml(title)}</h1><ul class="gx-bib-list">${items}</ul></section>`;
  }

  private qrAppendix(): string {
    const { labels } = this.ctx;
    const cards = this.ctx.qr.entries
      .map(
        (entry) =>
          `<div class="gx-qr-card">${qrSvg(entry.url, this.qrColors)}<div class="gx-qr-cap"><b>QR ${entry.number}</b></div>` +
          `<div class="gx-qr-label">${escapeHtml(entry.label)}</div><div class="gx-qr-url">${escapeHtml(shortUrl(entry.url, 60))}</div></div>`,
      )
      .join('');
    return `<section class="gx-qr-appendix" id="collegamenti"><span class="gx-running">${escapeHtml(labels.links)}</span><h1 class="gx-front-title">${escapeHtml(labels.links)}</h1><p class="gx-qr-intro">${escapeHtml(labels.linksIntro)}</p><div class="gx-qr-grid">${cards}</div></section>`;
  }

  // Content --------------------------------------------------------------------------

  private blocks(nodes: readonly ContentNode[], w: ChapterWriter): string {
    return nodes.map((node) => this.block(node, w)).join('');
  }

  private flushBoxes(w: ChapterWriter): string {
    if (!w.pending.length) return '';
    const html = `<span class="gx-qr">${w.pending.join('')}</span>`;
    w.pending = [];
    return html;
  }

  private block(node: ContentNode, w: ChapterWriter): string {
    const children = node.content ?? [];
    switch (node.type) {
      case 'paragraph': {
        const inner = this.inline(children, w);
        return `<p${alignStyle(node)}>${inner || '&nbsp;'}${this.flushBoxes(w)}</p>`;
      }
      case 'heading':
        return this.heading(node, w);
      case 'bulletList':
        return `<ul>${this.blocks(children, w)}</ul>`;
      case 'orderedList': {
        const start = Number(node.attrs?.start ?? 1);
        return `<ol${Number.isFinite(start) && start !== 1 ? ` start="${start}"` : ''}>${this.blocks(children, w)}</ol>`;
      }
      case 'listItem':
        return `<li>${this.blocks(children, w)}</li>`;
      case 'blockquote':
        return `<blockquote>${this.blocks(children, w)}</blockquote>`;
      case 'horizontalRule':
        return '<hr>';
      case 'figure':
        return this.figure(node);
      case 'pdfPage':
        return this.pdfPage(node);
      case 'youtube':
        return this.video(node, w);
      case 'text':
      case 'hardBreak':
      case 'anchor':
      case 'xref':
      case 'cite':
      case 'footnote':
        return this.inline([node], w);
      default:
        return this.blocks(children, w);
    }
  }

  private heading(node: ContentNode, w: ChapterWriter): string {
    const level = Number(node.attrs?.level ?? 2) === 3 ? 3 : 2;
    const raw = Number(node.attrs?.level ?? 2);
    let local = '';
    // The counters follow the outline: only levels 2 and 3 count and take a number.
    if (raw === 3) {
      w.subsection++;
      local = `${w.section}.${w.subsection}`;
    } else if (raw === 2 || node.attrs?.level === undefined || node.attrs?.level === null) {
      w.section++;
      w.subsection = 0;
      local = `${w.section}`;
    }
    const number = local ? (w.number ? `${w.number}.${local}` : local) : '';
    const id = typeof node.attrs?.id === 'string' && node.attrs.id ? ` id="${escapeHtml(anchorId(node.attrs.id))}"` : '';
    const align = alignStyle(node);
    const inner = this.inline(node.content ?? [], w);
    const num = number ? `<span class="gx-num">${escapeHtml(number)}</span>` : '';
    return `<h${level}${id} class="gx-h${level}"${align}>${num}${inner}${this.flushBoxes(w)}</h${level}>`;
  }

  private imageOf(node: ContentNode): { src: string | null; record: ImageRecord | null } {
    const imageId = node.attrs?.imageId;
    const record = typeof imageId === 'string' ? (this.ctx.images.get(imageId) ?? null) : null;
    if (record && typeof record.src === 'string' && record.src) return { src: record.src, record };
    const src = node.attrs?.src;
    // With a library image named but gone, the figure keeps only its caption.
    if (typeof imageId === 'string' && imageId && !record) return { src: null, record: null };
    return { src: typeof src === 'string' && src ? src : null, record };
  }

  private figure(node: ContentNode): string {
    const caption = typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
    const width = Math.min(100, Math.max(5, Number(node.attrs?.width ?? 80) || 80));
    const id = typeof node.attrs?.id === 'string' && node.attrs.id ? node.attrs.id : null;
    const { src, record } = this.imageOf(node);
    let label = '';
    if (!node.attrs?.plain) {
      const entry: OutlineEntry | undefined = id ? this.ctx.outline.targets[id] : undefined;
      label = entry && entry.kind === 'figure' ? entry.label : this.ctx.labels.fig;
    }
    const credit = record ? creditHtml(record) : '';
    const captionParts =
      (label ? `<span class="gx-fig-label">${escapeHtml(label)}</span>` : '') +
      (label && caption ? ' — ' : '') +
      escapeHtml(caption) +
      (credit ? ` <span class="gx-credit">(${credit})</span>` : '');
    const img = src ? `<img src="${escapeSource(src)}" alt="${escapeHtml(caption)}">` : '';
    return `<figure class="gx-figure"${id ? ` id="${escapeHtml(anchorId(id))}"` : ''} style="width:${width}%">${img}<figcaption>${captionParts}</figcaption></figure>`;
  }

  private pdfPage(node: ContentNode): string {
    const attachment = typeof node.attrs?.attachmentId === 'string' ? this.ctx.attachments.get(node.attrs.attachmentId) : undefined;
    const page = Math.max(1, Math.floor(Number(node.attrs?.page ?? 1)) || 1);
    const l = this.ctx.labels;
    let note = l.attachedOriginal;
    let img = '';
    if (attachment) {
      const pageOf = l.pageOf.replace('{i}', String(page)).replace('{n}', String(attachment.pages));
      note = [l.attachedOriginal, `«${attachment.name}»`, pageOf, `SHA-256 ${String(attachment.sha256 ?? '').slice(0, 16)}`].join(' · ');
      const image = attachment.pageImages?.[page - 1];
      if (image && typeof image.src === 'string') img = `<img src="${escapeSource(image.src)}" alt="">`;
    }
    return `<figure class="gx-pdfpage">${img}<figcaption class="gx-pdf-note">${escapeHtml(note)}</figcaption></figure>`;
  }

  private video(node: ContentNode, w: ChapterWriter): string {
    const address = typeof node.attrs?.src === 'string' ? node.attrs.src : '';
    const videoId = youtubeId(address);
    if (!this.printing && videoId) {
      return `<div class="gx-video"><iframe src="https://www.youtube-nocookie.com/embed/${videoId}" title="Video" loading="lazy" allowfullscreen allow="fullscreen"></iframe></div>`;
    }
    const href = safeHref(address);
    const shown = escapeHtml(shortUrl(address, 70));
    const linkHtml = href ? `<a href="${escapeHtml(href)}">${shown}</a>` : shown;
    return `<p class="gx-video-link">▶ ${escapeHtml(this.ctx.labels.video)}: ${linkHtml}${this.qrCall(address, w)}${this.flushBoxes(w)}</p>`;
  }

  /** The QR call after a link, queueing the chapter's first box for the address. */
  private qrCall(address: string, w: ChapterWriter): string {
    if (!this.printing || this.ctx.qrMode === 'off') return '';
    const url = normaliseUrl(address);
    const entry: QrEntry | undefined = url ? this.ctx.qr.byUrl.get(url) : undefined;
    if (!entry) return '';
    if (this.ctx.qrMode === 'footer' && !w.boxed.has(entry.url)) {
      w.boxed.add(entry.url);
      w.pending.push(
        `<span class="gx-qr-box">${qrSvg(entry.url, this.qrColors)}<span class="gx-qr-cap"><b>QR ${entry.number}</b> ${escapeHtml(entry.label)} <span class="gx-qr-url">${escapeHtml(shortUrl(entry.url, 40))}</span></span></span>`,
      );
    }
    return `<sup class="gx-qr-call">${qrGlyph}${entry.number}</sup>`;
  }

  private inline(nodes: readonly ContentNode[], w: ChapterWriter): string {
    const runs = linkRuns(nodes);
    const runEnds = new Map(runs.map((run) => [run.end, run.href]));
    let html = '';
    nodes.forEach((node, i) => {
      html += this.inlineNode(node, w);
      const href = runEnds.get(i);
      if (href) html += this.qrCall(href, w);
    });
    return html;
  }

  private inlineNode(node: ContentNode, w: ChapterWriter): string {
    switch (node.type) {
      case 'text':
        return markText(node.text ?? '', node.marks ?? []);
      case 'hardBreak':
        return '<br>';
      case 'anchor':
        return typeof node.attrs?.id === 'string' && node.attrs.id
          ? `<span class="gx-anchor" id="${escapeHtml(anchorId(node.attrs.id))}"></span>`
          : '';
      case 'xref':
        return this.xref(node);
      case 'footnote':
      case 'cite':
        return this.note(node, w);
      default:
        return this.blocks(node.content ?? [], w);
    }
  }

  private xref(node: ContentNode): string {
    const targetId = typeof node.attrs?.target === 'string' ? node.attrs.target : '';
    const target = targetId ? this.ctx.outline.targets[targetId] : undefined;
    if (!target) return `<span class="gx-xref-broken">[${escapeHtml(this.ctx.labels.brokenRef)}]</span>`;
    const href = `#${anchorId(target.id)}`;
    const link = `<a class="gx-xref" href="${escapeHtml(href)}">${escapeHtml(target.label)}</a>`;
    // A page number only where the target is printed too.
    if (this.printing && target.kind !== 'chapter' && this.included.has(target.chapterId)) {
      return `${link}<span class="gx-xref-page" data-href="${escapeHtml(href)}"></span>`;
    }
    return link;
  }

  private note(node: ContentNode, w: ChapterWriter): string {
    const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
    const index = this.ctx.notesIndex;
    let number = id ? index.numbers[id] : undefined;
    let text: string | null = null;
    if (number !== undefined) {
      const indexed = this.ctx.notes.get(id);
      text = indexed ? runsToHtml(indexed.text) : node.type === 'footnote' ? escapeHtml(String(node.attrs?.text ?? '')) : '';
    } else if (node.type === 'cite') {
      const inline = id ? index.inline[id] : undefined;
      if (!inline || inline.length === 0) return '';
      const sourceId = typeof node.attrs?.sourceId === 'string' ? node.attrs.sourceId : '';
      return `<a class="gx-cite" href="#bib-${escapeHtml(sourceId)}">${runsToHtml(inline)}</a>`;
    } else {
      // A footnote the index does not know (the index is built elsewhere): numbered here.
      number = ++w.fallbackNumber;
      text = escapeHtml(String(node.attrs?.text ?? ''));
    }
    if (this.printing) {
      return `<sup class="gx-fn-call">${number}</sup><span class="gx-fn"><span class="gx-fn-num">${number}</span>${text}</span>`;
    }
    w.endnotes.push({ id, number, html: text });
    return `<sup class="gx-fn-call" id="fnref-${escapeHtml(id)}"><a href="#fn-${escapeHtml(id)}">${number}</a></sup>`;
  }
}

function markText(text: string, marks: readonly Mark[]): string {
  let html = escapeHtml(text);
  for (const mark of marks) {
    switch (mark.type) {
      case 'bold':
        html = `<strong>${html}</strong>`;
        break;
      case 'italic':
        html = `<em>${html}</em>`;
        break;
      case 'underline':
        html = `<u>${html}</u>`;
        break;
      case 'strike':
        html = `<s>${html}</s>`;
        break;
      case 'link': {
        const href = safeHref(mark.attrs?.href);
        if (href) html = `<a href="${escapeHtml(href)}">${html}</a>`;
        break;
      }
    }
  }
  return html;
}

function creditHtml(record: ImageRecord): string {
  const parts: string[] = [];
  if (typeof record.author === 'string' && record.author.trim()) parts.push(escapeHtml(record.author.trim()));
  const licence = typeof record.license === 'string' ? record.license : '';
  if (licence && licence !== 'unknown') {
    const short = escapeHtml(licenceShortName(licence));
    const href = safeHref(record.licenseUrl);
    parts.push(href ? `<a href="${escapeHtml(href)}">${short}</a>` : short);
  }
  return parts.join(', ');
}

/** "cc-by-sa" → "CC BY-SA"; other ids as written. */
export function licenceShortName(id: string): string {
  const match = /^cc-?(.*)$/i.exec(id);
  if (match && match[1]) return `CC ${match[1].toUpperCase().replace(/-4\.0$|-3\.0$/, '')}`;
  if (/^cc0$/i.test(id)) return 'CC0';
  return id;
}

/** The repeated watermark of an approved chapter, as a data address. */
function approvedWatermark(label: string): string {
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="360" height="240" viewBox="0 0 360 240">' +
    `<text x="180" y="120" text-anchor="middle" dominant-baseline="middle" font-family="sans-serif" font-size="40" font-weight="bold" fill="#1F2937" fill-opacity="0.12" transform="rotate(-30 180 120)">${escapeHtml(label)}</text></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

/** The HTML of the document body for an export context. */
export function buildDocumentHtml(ctx: ExportContext, options: DocumentOptions = {}): string {
  return new DocumentBuilder(ctx, options).build();
}

/** The body wrapped in the document element the stylesheets address. */
export function wrapDocument(bodyHtml: string, lang: string): string {
  return `<div class="gx-doc" lang="${escapeHtml(lang)}">${bodyHtml}</div>`;
}
