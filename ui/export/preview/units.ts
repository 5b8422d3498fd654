// The typeset document cut into the parts that always begin on a new page: the front
// matter, each chapter and each closing part. Each part can be laid out on its own and its
// pages reused while nothing that shapes them changes.

/** Top-level sections that start on a page of their own (the page style breaks before them). */
const pageStarts = ['gx-chapter', 'gx-ack-end', 'gx-bib', 'gx-qr-appendix'];

export interface LayoutUnit {
  /** The unit's elements, outside any document wrapper. */
  html: string;
  /** The chapter id for a chapter, else an empty string. */
  chapterId: string;
}

function nodeHtml(node: Node): string {
  if (node instanceof Element) return node.outerHTML;
  const text = node.nodeType === Node.TEXT_NODE ? (node.textContent ?? '') : '';
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function startsPage(element: Element): boolean {
  return pageStarts.some((name) => element.classList.contains(name));
}

/**
 * The document body cut before every chapter and closing part; whatever precedes the first
 * of them (title page, dedication, acknowledgements, contents) is one unit.
 */
export function splitUnits(bodyHtml: string): LayoutUnit[] {
  const template = document.createElement('template');
  // The HTML comes from the document builder, which escapes every text and attribute.
  template.innerHTML = bodyHtml;
  const units: LayoutUnit[] = [];
  let front = '';
  for (const node of Array.from(template.content.childNodes)) {
    if (node instanceof Element && startsPage(node)) {
      if (front.trim()) units.push({ html: front, chapterId: '' });
      front = '';
      units.push({ html: node.outerHTML, chapterId: node.getAttribute('data-chapter-id') ?? '' });
    } else if (units.length === 0) {
      front += nodeHtml(node);
    } else {
      // Anything after a chapter belongs to the unit it follows.
      units[units.length - 1].html += nodeHtml(node);
    }
  }
  if (front.trim()) units.push({ html: front, chapterId: '' });
  return units;
}

/** A 64-bit hash of a text, as 16 hex digits (two independent 32-bit FNV-1a style mixes). */
export function textHash(text: string): string {
  let a = 0x811c9dc5;
  let b = 0x9747b28c ^ text.length;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    a = Math.imul(a ^ code, 0x01000193);
    b = Math.imul(b ^ code, 0x5bd1e995);
    b ^= b >>> 13;
  }
  a ^= a >>> 16;
  b = Math.imul(b ^ (b >>> 15), 0x85ebca6b);
  return (a >>> 0).toString(16).padStart(8, '0') + (b >>> 0).toString(16).padStart(8, '0');
}
