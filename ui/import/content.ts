// Imported HTML made safe and turned into chapter content with the editor's schema. Only
// pictures carried inside the document (data addresses) survive: an outside address would be
// fetched as soon as the chapter is shown, so such images are dropped here.

import { generateJSON } from '@tiptap/core';
import { checkBudget, importBudgets, textLength } from './budgets';
import { contentExtensions } from '../editor/schema';
import { sanitizeHtml } from '../editor/sanitize';
import { withTopLevelIds } from '../editor/storing';
import type { ContentNode, DocNode } from '../model/types';
import { escapeHtml } from '../text/escape';

let extensions: ReturnType<typeof contentExtensions> | null = null;

/** The text of the first `title` element, parsing only that element rather than the whole document. */
export function titleOf(html: string): string {
  const start = html.search(/<title[\s>]/i);
  if (start < 0) return '';
  const end = html.indexOf('</title', start);
  const piece = `${end < 0 ? html.slice(start) : html.slice(start, end)}</title>`;
  return new DOMParser().parseFromString(piece, 'text/html').querySelector('title')?.textContent?.trim() ?? '';
}

/** Sanitised HTML that keeps the source's `title` element as plain text. */
export function prepareImportHtml(html: string, limits = importBudgets): string {
  checkBudget('textChars', textLength(html), limits.textChars);
  const title = titleOf(html);
  const clean = new DOMParser().parseFromString(sanitizeHtml(html), 'text/html');
  for (const image of Array.from(clean.querySelectorAll('img'))) {
    image.removeAttribute('srcset');
    if (!/^data:image\//i.test(image.getAttribute('src') ?? '')) image.remove();
  }
  for (const frame of Array.from(clean.querySelectorAll('iframe'))) frame.remove();
  return (title ? `<title>${escapeHtml(title)}</title>` : '') + clean.body.innerHTML;
}

function countNodes(node: ContentNode): number {
  let n = 1;
  for (const child of node.content ?? []) n += countNodes(child);
  return n;
}

/** A chapter's HTML as editor content; an empty body gives one empty paragraph. */
export function htmlToContent(html: string): DocNode {
  extensions ??= contentExtensions();
  const json = generateJSON(html.trim() ? html : '<p></p>', extensions) as DocNode;
  const doc: DocNode = { type: 'doc', content: json.content?.length ? json.content : [{ type: 'paragraph' }] };
  return withTopLevelIds(doc) ?? doc;
}

/** Content of all chapters, refused when together they exceed the node budget. */
export function chaptersContent(htmls: string[], limits = importBudgets): DocNode[] {
  let nodes = 0;
  return htmls.map((html) => {
    const doc = htmlToContent(html);
    nodes += countNodes(doc);
    checkBudget('nodes', nodes, limits.nodes);
    return doc;
  });
}

/** The figures of a content tree whose picture is a data address, in document order. */
export function embeddedFigures(doc: ContentNode): ContentNode[] {
  const found: ContentNode[] = [];
  const walk = (node: ContentNode) => {
    if (node.type === 'figure' && typeof node.attrs?.src === 'string' && node.attrs.src.startsWith('data:')) found.push(node);
    node.content?.forEach(walk);
  };
  walk(doc);
  return found;
}

/** A copy of a content tree with each figure replaced by `map` (same node when unchanged). */
export function mapFigures(doc: DocNode, map: (figure: ContentNode) => ContentNode): DocNode {
  const walk = (node: ContentNode): ContentNode => {
    if (node.type === 'figure') return map(node);
    if (!node.content) return node;
    return { ...node, content: node.content.map(walk) };
  };
  return walk(doc) as DocNode;
}
