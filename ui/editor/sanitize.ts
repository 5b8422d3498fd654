import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';
import { isAllowedHref } from '../model/links';

// Pasted and dropped HTML passes through here before the editor parses it.

/** Deeper elements than this are unwrapped, so parsing never recurses without bound. */
export const MAX_PASTE_DEPTH = 64;

const VIDEO_EMBED = /^https:\/\/(?:www\.)?(?:youtube\.com|youtube-nocookie\.com)\/embed\//i;

/**
 * Removes what word processors put into copied HTML: comments and `o:p` tags; top-level
 * headings become sections (`h1` → `h2`) and the levels below subsections become subsections.
 */
export function cleanWordHtml(html: string): string {
  return html
    .replace(/<!--[\s\S]*?(?:-->|$)/g, '')
    .replace(/<\/?o:p(?=[\s>/])[^>]*>/gi, '')
    .replace(/<(\/?)h1(?=[\s>/])/gi, '<$1h2')
    .replace(/<(\/?)h[4-6](?=[\s>/])/gi, '<$1h3');
}

let purifier: Purifier | null = null;

function getPurifier(): Purifier {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  instance.addHook('uponSanitizeElement', (node, data) => {
    if (data.tagName !== 'iframe') return;
    const src = (node as Element).getAttribute?.('src') ?? '';
    // Only video embeds are kept; every other frame goes with its content.
    if (!VIDEO_EMBED.test(src)) node.parentNode?.removeChild(node);
  });
  instance.addHook('afterSanitizeAttributes', (node) => {
    if (!(node instanceof window.Element)) return;
    if (node.hasAttribute('href') && !isAllowedHref(node.getAttribute('href'))) node.removeAttribute('href');
    if (node.tagName === 'IFRAME') {
      for (const name of node.getAttributeNames()) {
        if (!['src', 'width', 'height', 'allowfullscreen', 'data-id', 'data-pending', 'data-outdated'].includes(name)) {
          node.removeAttribute(name);
        }
      }
    }
  });
  purifier = instance;
  return instance;
}

/** Unwraps elements nested deeper than `maxDepth`, keeping their contents. */
export function limitDepth(root: Node, maxDepth: number): void {
  const tooDeep: Element[] = [];
  const stack: Array<[Node, number]> = [[root, 0]];
  while (stack.length > 0) {
    const [node, depth] = stack.pop()!;
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType !== 1) continue;
      if (depth + 1 > maxDepth) tooDeep.push(child as Element);
      stack.push([child, depth + 1]);
    }
  }
  for (const element of tooDeep) {
    const parent = element.parentNode;
    if (!parent) continue;
    while (element.firstChild) parent.insertBefore(element.firstChild, element);
    parent.removeChild(element);
  }
}

/**
 * Makes outside HTML safe to parse: no scripts, event attributes, style sheets, forms or
 * frames other than video embeds; links only to http, https, mailto and internal targets.
 */
export function sanitizeHtml(html: string): string {
  const fragment = getPurifier().sanitize(html, {
    USE_PROFILES: { html: true },
    ADD_TAGS: ['iframe'],
    ADD_ATTR: ['allowfullscreen'],
    FORBID_TAGS: ['style', 'form', 'input', 'button', 'textarea', 'select', 'option', 'svg', 'math'],
    RETURN_DOM_FRAGMENT: true,
  }) as DocumentFragment | null;
  if (!fragment) return '';
  limitDepth(fragment, MAX_PASTE_DEPTH);
  const holder = fragment.ownerDocument.createElement('div');
  holder.appendChild(fragment);
  return holder.innerHTML;
}

/** The rewrite applied to every pasted or dropped HTML text before parsing. */
export function preparePastedHtml(html: string): string {
  return sanitizeHtml(cleanWordHtml(html));
}
