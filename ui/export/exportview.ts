// The export view: a copy of the thesis prepared for one document language, which every
// export reads. Building it never changes the thesis.

import { baseLanguage } from '../model/labels';
import { translatedMetaFields } from '../model/languages';
import { qrSvg } from './qr';
import type { Chapter, ContentNode, DocNode, Meta, Thesis, Transcript } from '../model/types';

/** The thesis as one export sees it; `meta.docLang` is always set. */
export type ExportView = Thesis & { meta: Meta & { docLang: string } };

/**
 * Hooks through which features that are not part of typesetting shape the view:
 * the translated content of a chapter, and the blocks a survey report becomes.
 */
export interface ExportViewHooks {
  /** A chapter's content in a secondary language, without translated-view markers. */
  translatedContent?(chapter: Chapter, lang: string, thesis: Thesis): DocNode;
  /** The blocks that stand for one `surveyReport` node (nothing: the report is left out). */
  surveyReportBlocks?(node: ContentNode, thesis: Thesis, lang: string): ContentNode[];
}

/**
 * A chapter's content in a secondary language from its stored block translations:
 * translated blocks replace their source block, others stay in the primary language.
 */
export function storedTranslationContent(chapter: Chapter, lang: string): DocNode {
  const blocks = chapter.translations?.[lang]?.blocks;
  if (!blocks) return chapter.content;
  const content: ContentNode[] = [];
  for (const block of chapter.content.content ?? []) {
    const id = typeof block.attrs?.id === 'string' ? block.attrs.id : null;
    const translation = id ? blocks[id] : undefined;
    if (translation && Array.isArray(translation.nodes) && translation.nodes.length > 0)
      content.push(...translation.nodes.map(stripMarkers));
    else content.push(block);
  }
  return { ...chapter.content, content };
}

function stripMarkers(node: ContentNode): ContentNode {
  if (!node.attrs || !('src' in node.attrs || 'pending' in node.attrs || 'outdated' in node.attrs)) {
    return node.content ? { ...node, content: node.content.map(stripMarkers) } : node;
  }
  const { pending: _p, outdated: _o, ...attrs } = node.attrs;
  // Figures and videos carry their own `src` (an address); only other nodes lose it.
  if (node.type !== 'figure' && node.type !== 'youtube') delete attrs.src;
  return { ...node, attrs, ...(node.content ? { content: node.content.map(stripMarkers) } : {}) };
}

function replaceSurveyReports(content: ContentNode[], replace: (node: ContentNode) => ContentNode[]): ContentNode[] {
  const out: ContentNode[] = [];
  let changed = false;
  for (const node of content) {
    if (node.type === 'surveyReport') {
      out.push(...replace(node));
      changed = true;
    } else if (node.content) {
      const inner = replaceSurveyReports(node.content, replace);
      if (inner !== node.content) changed = true;
      out.push(inner === node.content ? node : { ...node, content: inner });
    } else out.push(node);
  }
  return changed ? out : content;
}

/** Letters for appendices: A … Z, AA, AB, … */
export function appendixLetter(index: number): string {
  let n = index + 1;
  let letters = '';
  while (n > 0) {
    const rest = (n - 1) % 26;
    letters = String.fromCharCode(65 + rest) + letters;
    n = Math.floor((n - 1) / 26);
  }
  return letters;
}

/** h:mm:ss, or m:ss under an hour. */
export function formatDuration(seconds: number): string {
  const total = Math.max(0, Math.round(seconds));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

type TranscriptLabelKey = 'appendix' | 'audioFile' | 'duration' | 'recorded' | 'transcribedWith' | 'listenLink';

const transcriptLabels: Record<string, Record<TranscriptLabelKey, string>> = {
  it: {
    appendix: 'Appendice',
    audioFile: 'File audio',
    duration: 'Durata',
    recorded: 'Registrazione del',
    transcribedWith: 'Trascritto con',
    listenLink: 'Ascolta la registrazione',
  },
  en: {
    appendix: 'Appendix',
    audioFile: 'Audio file',
    duration: 'Duration',
    recorded: 'Recorded on',
    transcribedWith: 'Transcribed with',
    listenLink: 'Listen to the recording',
  },
};

function transcriptLabel(key: TranscriptLabelKey, lang: string): string {
  return (transcriptLabels[baseLanguage(lang)] ?? transcriptLabels.en)[key];
}

/** An SVG document as a data address. */
export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

const text = (value: string, marks?: ContentNode['marks']): ContentNode =>
  marks ? { type: 'text', text: value, marks } : { type: 'text', text: value };
const link = (url: string): ContentNode => text(url, [{ type: 'link', attrs: { href: url } }]);

/** The appendix chapter of one transcript. */
export function transcriptAppendix(transcript: Transcript, index: number, lang: string, mode: 'print' | 'web'): Chapter {
  const title = typeof transcript.title === 'string' ? transcript.title : '';
  const details: string[] = [];
  if (typeof transcript.fileName === 'string' && transcript.fileName)
    details.push(`${transcriptLabel('audioFile', lang)}: ${transcript.fileName}`);
  if (typeof transcript.durationSec === 'number' && transcript.durationSec > 0)
    details.push(`${transcriptLabel('duration', lang)}: ${formatDuration(transcript.durationSec)}`);
  if (typeof transcript.createdAt === 'number')
    details.push(`${transcriptLabel('recorded', lang)} ${new Date(transcript.createdAt).toLocaleDateString(lang)}`);
  if (typeof transcript.engine === 'string' && transcript.engine)
    details.push(`${transcriptLabel('transcribedWith', lang)} ${transcript.engine}`);
  const blocks: ContentNode[] = [];
  if (details.length) blocks.push({ type: 'paragraph', content: [text(details.join(' · '), [{ type: 'italic' }])] });
  const url = typeof transcript.publicUrl === 'string' ? transcript.publicUrl : '';
  if (url) {
    if (mode === 'print') {
      blocks.push({
        type: 'figure',
        attrs: {
          id: `qr-${transcript.id}`,
          src: svgDataUrl(qrSvg(url, { color: '#111111', background: '#FFFFFF' })),
          caption: 'Inquadra il codice per ascoltare la registrazione originale',
          width: 25,
          plain: true,
        },
      });
      blocks.push({ type: 'paragraph', attrs: { textAlign: 'center' }, content: [link(url)] });
    } else {
      blocks.push({ type: 'paragraph', content: [text(`${transcriptLabel('listenLink', lang)}: `, [{ type: 'bold' }]), link(url)] });
    }
  }
  blocks.push({ type: 'horizontalRule' });
  const content = transcript.content as DocNode | undefined;
  if (content && Array.isArray(content.content)) blocks.push(...content.content);
  return {
    id: `appx-${transcript.id}`,
    title: `${transcriptLabel('appendix', lang)} ${appendixLetter(index)} — ${title}`,
    numbered: false,
    appendix: true,
    content: { type: 'doc', content: blocks },
  };
}

/**
 * The thesis prepared for language `lang` (the primary language when null): translated
 * title-page fields and chapters for a secondary language, survey reports expanded and
 * transcript appendices appended as unnumbered chapters.
 */
export function buildExportView(
  thesis: Thesis,
  lang: string | null,
  mode: 'print' | 'web' = 'print',
  hooks: ExportViewHooks = {},
): ExportView {
  const primary = thesis.meta.languages?.primary || 'it';
  const docLang = lang || primary;
  const secondary = docLang !== primary;
  const meta = { ...thesis.meta, docLang } as ExportView['meta'];
  let chapters = thesis.chapters;
  if (secondary) {
    const fields = thesis.metaTranslations?.[docLang] ?? {};
    for (const field of translatedMetaFields) {
      const translated = fields[field]?.text;
      if (typeof translated === 'string' && translated !== '') (meta as Record<string, unknown>)[field] = translated;
    }
    chapters = chapters.map((chapter) => {
      const translatedTitle = chapter.translations?.[docLang]?.title;
      return {
        ...chapter,
        title: typeof translatedTitle === 'string' && translatedTitle !== '' ? translatedTitle : chapter.title,
        content: hooks.translatedContent ? hooks.translatedContent(chapter, docLang, thesis) : storedTranslationContent(chapter, docLang),
      };
    });
  }
  const replaceReport = (node: ContentNode) => hooks.surveyReportBlocks?.(node, thesis, docLang) ?? [];
  chapters = chapters.map((chapter) => {
    const content = replaceSurveyReports(chapter.content.content ?? [], replaceReport);
    return content === chapter.content.content ? chapter : { ...chapter, content: { ...chapter.content, content } };
  });
  const appendices = (thesis.transcripts ?? []).filter((transcript) => transcript.appendix);
  if (appendices.length) chapters = [...chapters, ...appendices.map((transcript, i) => transcriptAppendix(transcript, i, docLang, mode))];
  return { ...thesis, meta, chapters };
}

/** Translation completeness of a language in percent: translated top-level blocks ÷ all blocks. */
export function translationCompleteness(thesis: Thesis, lang: string): number {
  let all = 0;
  let done = 0;
  for (const chapter of thesis.chapters) {
    const blocks = chapter.translations?.[lang]?.blocks ?? {};
    for (const block of chapter.content.content ?? []) {
      all++;
      const id = typeof block.attrs?.id === 'string' ? block.attrs.id : null;
      if (id && blocks[id]) done++;
    }
  }
  return all === 0 ? 100 : Math.floor((done / all) * 100);
}
