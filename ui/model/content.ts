// Walking chapter content: plain text, word counts, size estimates and cross references.

import type { Chapter, ContentNode, Thesis } from './types';

/** Visits a node and then, depth first, every node in its `content`. */
export function walk(node: ContentNode, visit: (node: ContentNode) => void): void {
  visit(node);
  const children = node.content;
  if (!children) return;
  for (const child of children) walk(child, visit);
}

const lineJoined = new Set(['doc', 'blockquote', 'listItem', 'bulletList', 'orderedList']);

/** The plain text of a node, as every count and check reads it. */
export function plainText(node: ContentNode | null | undefined): string {
  if (!node) return '';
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
      return typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
    default: {
      const children = node.content;
      if (!children || children.length === 0) return '';
      const parts = children.map(plainText);
      return parts.join(lineJoined.has(node.type) ? '\n' : '');
    }
  }
}

const cjk = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/gu;
const wordRun = /[\p{L}\p{N}][\p{L}\p{N}'\u2019-]*/gu;

/**
 * Words in a text: every Han, Hiragana or Katakana character is one word; elsewhere a
 * run that starts with a letter or digit and continues with letters, digits, apostrophes
 * and hyphens.
 */
export function countWords(text: string): number {
  let count = 0;
  const rest = text.replace(cjk, () => {
    count++;
    return ' ';
  });
  for (const _ of rest.matchAll(wordRun)) count++;
  return count;
}

// Chapter contents are never changed in place, so their word counts can be remembered.
const contentWordCache = new WeakMap<ContentNode, number>();

/** Words of a chapter's content (remembered per content object). */
export function contentWords(content: ContentNode): number {
  let words = contentWordCache.get(content);
  if (words === undefined) {
    words = countWords(plainText(content));
    contentWordCache.set(content, words);
  }
  return words;
}

/** Words of a chapter: its text and its title. */
export function chapterWords(chapter: Chapter): number {
  return contentWords(chapter.content) + countWords(chapter.title ?? '');
}

/** Words of the whole thesis: every chapter's text and title. */
export function thesisWords(thesis: Thesis): number {
  let total = 0;
  for (const chapter of thesis.chapters) total += chapterWords(chapter);
  return total;
}

export interface ChapterSize {
  words: number;
  chars: number;
  pages: number;
  figures: number;
}

/** Words that fit on a page at a body size and line spacing. */
export function wordsPerPage(fontSize: number, lineHeight: number): number {
  const size = fontSize > 0 ? fontSize : 12;
  const spacing = lineHeight > 0 ? lineHeight : 1.5;
  return Math.max(120, Math.round(330 * (12 / size) ** 2 * (1.5 / spacing)));
}

interface ContentSize {
  words: number;
  chars: number;
  figures: number;
  pdfPages: number;
}

const contentSizeCache = new WeakMap<ContentNode, ContentSize>();

/** Words, characters, figures and attached PDF pages of a chapter's content (remembered per content object). */
function contentSize(content: ContentNode): ContentSize {
  let size = contentSizeCache.get(content);
  if (size === undefined) {
    const text = plainText(content);
    let figures = 0;
    let pdfPages = 0;
    walk(content, (node) => {
      if (node.type === 'figure') figures++;
      else if (node.type === 'pdfPage') pdfPages++;
    });
    let words = contentWordCache.get(content);
    if (words === undefined) {
      words = countWords(text);
      contentWordCache.set(content, words);
    }
    size = { words, chars: text.length, figures, pdfPages };
    contentSizeCache.set(content, size);
  }
  return size;
}

/** Estimated size of a chapter in words, characters, pages and figures. */
export function chapterSize(chapter: Chapter, fontSize = 12, lineHeight = 1.5): ChapterSize {
  const { words: contentWordCount, chars, figures, pdfPages } = contentSize(chapter.content);
  const words = contentWordCount + countWords(chapter.title ?? '');
  const perPage = wordsPerPage(fontSize, lineHeight);
  const pages = Math.max(1, Math.ceil(words / perPage + figures / 3) + pdfPages);
  return { words, chars, pages, figures };
}

export interface CrossReference {
  chapterId: string;
  target: string;
  context: string;
}

/**
 * Every `xref` inside a paragraph or heading, in document order, with the first 90
 * characters of that paragraph's plain text as context.
 */
export function listCrossReferences(thesis: Thesis): CrossReference[] {
  const found: CrossReference[] = [];
  for (const chapter of thesis.chapters) {
    walk(chapter.content, (node) => {
      if (node.type !== 'paragraph' && node.type !== 'heading') return;
      let context: string | null = null;
      for (const child of node.content ?? []) {
        walk(child, (inner) => {
          if (inner.type !== 'xref') return;
          context ??= plainText(node).slice(0, 90);
          found.push({ chapterId: chapter.id, target: String(inner.attrs?.target ?? ''), context });
        });
      }
    });
  }
  return found;
}

/** Ids of the attachments that some `pdfPage` node refers to. */
export function referencedAttachmentIds(thesis: Pick<Thesis, 'chapters'>): Set<string> {
  const ids = new Set<string>();
  for (const chapter of thesis.chapters) {
    if (!chapter || typeof chapter !== 'object' || !chapter.content) continue;
    walk(chapter.content, (node) => {
      const id = node.type === 'pdfPage' ? node.attrs?.attachmentId : undefined;
      if (typeof id === 'string') ids.add(id);
    });
  }
  return ids;
}
