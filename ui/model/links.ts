// Which link addresses thesis content may carry. One rule for the editor (typed, pasted and
// autolinked addresses) and for loading a thesis file, where link marks whose address breaks
// it are dropped so that an unsafe address never travels on in a saved file.

import type { ContentNode } from './types';

const ALLOWED_LINK = /^(?:https?:|mailto:|#)/i;
// Characters browsers ignore inside a URL scheme ("java\nscript:").
const IGNORED_IN_URL = /[\u0000-\u0020\u00a0\u1680\u180e\u2000-\u2029\u205f\u3000\ufeff]/g;

/** True for addresses a link may keep: http, https, mailto and internal `#` targets. */
export function isAllowedHref(href: unknown): boolean {
  if (typeof href !== 'string' || href === '') return false;
  return ALLOWED_LINK.test(href.replace(IGNORED_IN_URL, ''));
}

const isUnsafeLink = (mark: unknown): boolean =>
  typeof mark === 'object' &&
  mark !== null &&
  (mark as { type?: unknown }).type === 'link' &&
  !isAllowedHref((mark as { attrs?: { href?: unknown } }).attrs?.href);

/**
 * The content without the link marks whose address is not allowed; the text they covered
 * stays. Answers the very same object when there is nothing to drop, and never changes its
 * input.
 */
export function withoutUnsafeLinks<T extends ContentNode>(node: T): T {
  let changed = false;
  let marks = node.marks;
  if (Array.isArray(marks) && marks.some(isUnsafeLink)) {
    marks = marks.filter((mark) => !isUnsafeLink(mark));
    changed = true;
  }
  let content = node.content;
  if (Array.isArray(content)) {
    const cleaned = content.map((child) => (typeof child === 'object' && child !== null ? withoutUnsafeLinks(child) : child));
    if (cleaned.some((child, i) => child !== content![i])) {
      content = cleaned;
      changed = true;
    }
  }
  if (!changed) return node;
  const copy = { ...node, content, marks } as T;
  if (content === undefined) delete copy.content;
  if (marks === undefined || marks.length === 0) delete copy.marks;
  return copy;
}
