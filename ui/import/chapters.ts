// Splits an imported document's HTML into chapters: each top-level h1 opens one, numbers
// typed by hand are removed from titles and section headings (the thesis numbers them
// itself), and chapters whose title names a front or back part stay unnumbered. The
// titles made up here ("Premessa", "Capitolo") are the thesis's own text, not interface text.

export interface ImportedChapter {
  title: string;
  /** The chapter's body as HTML, without its title. */
  html: string;
  numbered: boolean;
}

export interface ImportedDocument {
  title: string;
  chapters: ImportedChapter[];
}

const ROMAN = 'M{0,3}(?:CM|CD|D?C{0,3})(?:XC|XL|L?X{0,3})(?:IX|IV|V?I{0,3})';
const sectionNumber = new RegExp(`^\\s*(?:\\d+(?:\\.\\d+)*\\.?|(?=[MDCLXVI])${ROMAN}\\.)\\s+`, 'i');
const chapterWord = `(?:capitolo|cap\\.|chapter)\\s*(?:\\d+|(?=[MDCLXVI])${ROMAN})`;
const chapterLabelOnly = new RegExp(`^${chapterWord}\\.?$`, 'i');
const chapterTitlePrefix = new RegExp(`^(?:${chapterWord}\\b\\s*[-–—:.]?\\s*|(?:\\d+|(?=[MDCLXVI])${ROMAN})[.)]\\s*)`, 'i');
const unnumberedTitle =
  /^(?:introduzione|premessa|conclusione|conclusioni|bibliografia|sitografia|appendice|ringraziamenti|abstract|sommario|indice)/i;

/** Whether a chapter of this title gets a number. */
export function isNumberedTitle(title: string): boolean {
  return !unnumberedTitle.test(title.trim());
}

/** A heading's text without a leading section number such as "2.1 " or "IV. ". */
export function stripSectionNumber(text: string): string {
  return text.replace(sectionNumber, '');
}

/** A chapter title without "Capitolo 3 –", "Chapter IV:", "2." or "III)" in front; "Capitolo" when nothing is left. */
export function cleanChapterTitle(text: string): string {
  const title = text.replace(/\s+/g, ' ').trim().replace(chapterTitlePrefix, '').trim();
  return title || 'Capitolo';
}

function firstTextNode(element: Element): Text | null {
  const walker = element.ownerDocument.createTreeWalker(element, 4 /* NodeFilter.SHOW_TEXT */);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if ((node.textContent ?? '').trim()) return node as Text;
  }
  return null;
}

function isBlank(node: Node): boolean {
  if (node.nodeType === 3) return !(node.textContent ?? '').trim();
  if (node.nodeType === 8) return true;
  if (node.nodeType !== 1) return true;
  const element = node as Element;
  if (element.querySelector('img, iframe, hr, table')) return false;
  return !(element.textContent ?? '').trim() && !/^(IMG|HR|IFRAME|TABLE)$/.test(element.tagName);
}

function serialise(nodes: Node[]): string {
  if (nodes.every(isBlank)) return '';
  const holder = nodes[0]?.ownerDocument?.createElement('div');
  if (!holder) return '';
  for (const node of nodes) holder.appendChild(node.cloneNode(true));
  return holder.innerHTML;
}

/**
 * Splits a document's HTML into chapters. The thesis title is `givenTitle` (from the Word
 * package's properties), else the HTML `title` element, else `fallbackTitle` (the file
 * name); a body without h1 becomes one chapter named `fallbackTitle`.
 */
export function htmlToChapters(html: string, fallbackTitle: string, givenTitle?: string | null): ImportedDocument {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const body = doc.body;
  const title = givenTitle?.trim() || doc.querySelector('title')?.textContent?.trim() || fallbackTitle;

  for (const heading of Array.from(body.querySelectorAll('h2, h3, h4, h5, h6'))) {
    const text = firstTextNode(heading);
    if (text) text.textContent = stripSectionNumber((text.textContent ?? '').replace(/^\s+/, ''));
  }
  for (const h1 of Array.from(body.querySelectorAll('h1'))) {
    let before = h1.previousElementSibling;
    if (before && before.tagName === 'P' && chapterLabelOnly.test((before.textContent ?? '').replace(/\s+/g, ' ').trim())) {
      before.remove();
      before = null;
    }
  }

  const topLevel = Array.from(body.childNodes);
  if (!topLevel.some((node) => node.nodeType === 1 && (node as Element).tagName === 'H1')) {
    return { title, chapters: [{ title: fallbackTitle, html: serialise(topLevel), numbered: isNumberedTitle(fallbackTitle) }] };
  }

  const chapters: ImportedChapter[] = [];
  let current: { title: string; nodes: Node[] } | null = null;
  const preface: Node[] = [];
  for (const node of topLevel) {
    if (node.nodeType === 1 && (node as Element).tagName === 'H1') {
      if (current) chapters.push(finish(current));
      current = { title: cleanChapterTitle(node.textContent ?? ''), nodes: [] };
    } else if (current) current.nodes.push(node);
    else preface.push(node);
  }
  if (current) chapters.push(finish(current));
  if (!preface.every(isBlank)) {
    const name = 'Premessa';
    chapters.unshift({ title: name, html: serialise(preface), numbered: isNumberedTitle(name) });
  }
  return { title, chapters };
}

function finish(chapter: { title: string; nodes: Node[] }): ImportedChapter {
  return { title: chapter.title, html: serialise(chapter.nodes), numbered: isNumberedTitle(chapter.title) };
}
