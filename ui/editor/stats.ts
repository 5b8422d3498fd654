import type { ContentNode } from './types';
import { t } from './t';

// Word and page counts of a chapter as the interface shows them.

const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/gu;
const WORD = /[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu;

/** Han, Hiragana and Katakana characters count one word each; elsewhere runs of letters and digits. */
export function countWords(text: string): number {
  const cjk = text.match(CJK)?.length ?? 0;
  const rest = text.replace(CJK, ' ').match(WORD)?.length ?? 0;
  return cjk + rest;
}

const LINE_JOINED = new Set(['doc', 'blockquote', 'listItem', 'bulletList', 'orderedList']);

/** Plain text of content: references count as a space, figures as their caption. */
export function plainText(node: ContentNode): string {
  switch (node.type) {
    case 'text':
      return node.text ?? '';
    case 'hardBreak':
      return '\n';
    case 'xref':
    case 'cite':
    case 'footnote':
      return ' ';
    case 'figure':
      return String(node.attrs?.caption ?? '');
    default: {
      const parts = (node.content ?? []).map(plainText);
      return parts.join(LINE_JOINED.has(node.type) ? '\n' : '');
    }
  }
}

export interface ChapterSize {
  words: number;
  chars: number;
  pages: number;
  figures: number;
}

/** Words a page holds at this font size and line spacing. */
export function wordsPerPage(fontSize: number, lineHeight: number): number {
  return Math.max(120, Math.round(330 * (12 / fontSize) ** 2 * (1.5 / lineHeight)));
}

export function chapterSize(content: ContentNode, title: string, fontSize = 12, lineHeight = 1.5): ChapterSize {
  let figures = 0;
  let pdfPages = 0;
  const walk = (node: ContentNode) => {
    if (node.type === 'figure') figures++;
    else if (node.type === 'pdfPage') pdfPages++;
    node.content?.forEach(walk);
  };
  walk(content);
  const text = plainText(content);
  const words = countWords(text) + countWords(title);
  const pages = Math.max(1, Math.ceil(words / wordsPerPage(fontSize, lineHeight) + figures / 3) + pdfPages);
  return { words, chars: text.length, pages, figures };
}

export interface MeasuredPages {
  pages: number;
  words: number;
}

export interface PageCount {
  text: string;
  title: string;
  measured: boolean;
}

/**
 * The page count shown for a chapter: the pages measured by the print preview while the word
 * count still matches, else the estimate marked with "~".
 */
export function pageCount(size: ChapterSize, measured: MeasuredPages | undefined, locale = 'it'): PageCount {
  const format = new Intl.NumberFormat(locale);
  if (measured && measured.words === size.words) {
    return { text: format.format(measured.pages), title: t('Pagine misurate nell’anteprima di stampa'), measured: true };
  }
  return {
    text: `~${format.format(size.pages)}`,
    title: t('Pagine stimate: il numero esatto compare dopo l’anteprima PDF'),
    measured: false,
  };
}

export function wordsPerPageNotice(fontSize: number, lineHeight: number, locale = 'it'): string {
  return t(
    'Con queste impostazioni una pagina contiene circa {n} parole: il conteggio delle pagine nella barra laterale è una stima basata su questo valore.',
    { n: new Intl.NumberFormat(locale).format(wordsPerPage(fontSize, lineHeight)) },
  );
}
