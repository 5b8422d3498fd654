// Laying the typeset document out unit by unit: the front matter, each chapter and each
// closing part start on a new page, so each is paginated on its own, its pages kept in a
// cache keyed by a hash of what shapes them (its HTML, which carries its note numbers and
// labels, the stylesheet with layout settings and fonts, the language), and the pages are
// stitched with running page numbers. Page references (contents, cross references) are
// laid out as "0", like a whole-document layout does before their target is known, and
// filled in a final pass; a unit whose filled numbers make a page overflow is laid out
// again with the numbers written in.

import { Previewer } from 'pagedjs';
import { wrapDocument } from '../html';
import { printStylesheetName } from '../styles';
import { previewPageCache, type PageCache } from './pagecache';
import { nextTask, teardownOnce, type PaginateRequest, type Pagination } from './paginate';
import { releaseImagesExcept, withImageAddresses } from './imagerefs';
import { splitUnits, textHash, type LayoutUnit } from './units';

export interface UnitPaginateRequest extends PaginateRequest {
  /** Laid-out units to reuse and fill (default: the preview's cache for the run). */
  cache?: PageCache;
  /** Called after each unit with the units done and their total. */
  onUnit?(done: number, total: number): void;
}

/** The counter the final pass sets on every page reference. */
const refCounter = 'gx-page-ref';
const refSelector = '.gx-toc-page[data-href], .gx-xref-page[data-href]';
/** Attribute of a reference whose target is not in the document: it shows nothing. */
const unknownRef = 'data-page-unknown';
/** Rounds of "fill, then lay out again what overflowed" before the layout is taken as it is. */
const maxRounds = 3;
/** How many laid-out pages of a unit stay displayed behind the page being filled. */
const keepDisplayed = 2;

/** The stylesheet with page references drawn from a counter that the final pass sets. */
export function withPageRefCounter(css: string): string {
  return (
    css.replace(/target-counter\(\s*attr\(\s*data-href\s*\)\s*,\s*page\s*\)/g, `counter(${refCounter})`) +
    `\n[${unknownRef}]::after { content: none; }`
  );
}

interface UnitPlan {
  unit: LayoutUnit;
  /** Page numbers written into the unit's references before layout, by target address. */
  prefilled: Map<string, number> | null;
}

interface LaidUnit {
  key: string;
  pages: HTMLElement[];
}

/** The unit's HTML with the given page numbers written into its references. */
function prefilledHtml(html: string, numbers: Map<string, number> | null): string {
  if (!numbers) return html;
  const template = document.createElement('template');
  // Document-builder HTML, escaped by it.
  template.innerHTML = html;
  for (const ref of Array.from(template.content.querySelectorAll<HTMLElement>(refSelector))) {
    const page = numbers.get(ref.getAttribute('data-href') ?? '');
    if (page) ref.style.setProperty('counter-reset', `${refCounter} ${page}`);
    else ref.setAttribute(unknownRef, '');
  }
  return template.innerHTML;
}

function unitKey(html: string, css: string, lang: string): string {
  return `${textHash(html)}:${html.length}:${textHash(css)}:${lang}`;
}

/** Page elements from cached HTML. */
function pagesFromHtml(pages: readonly string[]): HTMLElement[] {
  const template = document.createElement('template');
  // Pages this module laid out and serialised.
  template.innerHTML = pages.join('');
  return Array.from(template.content.children) as HTMLElement[];
}

/** Lays one unit out with Paged.js in `container`; answers its pages, detached. */
async function layoutUnit(
  html: string,
  css: string,
  lang: string,
  container: HTMLElement,
  request: UnitPaginateRequest,
  onPage: () => void,
): Promise<HTMLElement[]> {
  const previewer = new Previewer();
  previewer.chunker.q.tick = nextTask;
  const template = document.createElement('template');
  template.innerHTML = wrapDocument(html, lang);
  const hidden: HTMLElement[] = [];
  const hide = request.hideFinished !== false;
  previewer.chunker.hooks.beforePageLayout.register(() => request.signal?.throwIfAborted());
  previewer.chunker.hooks.afterPageLayout.register((pageElement: HTMLElement) => {
    if (hide) {
      const pages = pageElement.parentElement?.children;
      const stale = pages ? (pages[pages.length - 1 - keepDisplayed] as HTMLElement | undefined) : undefined;
      if (stale && stale.style.display !== 'none') {
        stale.style.display = 'none';
        hidden.push(stale);
      }
    }
    onPage();
  });
  try {
    await previewer.preview(template.content, [{ [printStylesheetName]: css }], container);
    request.signal?.throwIfAborted();
    for (const page of previewer.chunker.pages) page.removeListeners();
    for (const page of hidden) page.style.removeProperty('display');
    const pages = Array.from(container.querySelectorAll<HTMLElement>('.pagedjs_page'));
    for (const page of pages) {
      page.remove();
      closeStringValues(page);
    }
    return pages;
  } finally {
    previewer.polisher.destroy();
    container.replaceChildren();
  }
}

/**
 * Paged.js writes the running-head strings as CSS strings without their closing quote. That
 * renders, but in the page's HTML text the open string would swallow every declaration after
 * it: close them before the page is kept as text.
 */
function closeStringValues(page: HTMLElement): void {
  for (const name of Array.from(page.style)) {
    if (!name.startsWith('--pagedjs-string-')) continue;
    const value = page.style.getPropertyValue(name).trim();
    if (value.startsWith('"') && !/(^|[^\\])"$/.test(value.slice(1))) page.style.setProperty(name, `${value}"`);
  }
}

/** True when a page's content no longer fits its area. */
function overflows(page: HTMLElement): boolean {
  const area = page.querySelector<HTMLElement>('.pagedjs_page_content');
  if (!area) return false;
  return area.scrollWidth > area.clientWidth + 1 || area.scrollHeight > area.clientHeight + 1;
}

/** The page number of every element with an id, the first occurrence winning. */
function targetPages(pages: readonly HTMLElement[]): Map<string, number> {
  const numbers = new Map<string, number>();
  pages.forEach((page, index) => {
    for (const element of Array.from(page.querySelectorAll('[id]'))) {
      const href = `#${element.id}`;
      if (!numbers.has(href)) numbers.set(href, index + 1);
    }
  });
  return numbers;
}

export async function paginateByUnits(request: UnitPaginateRequest): Promise<Pagination> {
  const cache = request.cache ?? previewPageCache;
  const css = withPageRefCounter(request.css);
  // Left and right pages differ only when the stylesheet has rules for either side.
  const sided = /@page\s*:(left|right)/.test(request.css);
  const host = request.host;
  // One engine whose styles serve every stitched page; it lays nothing out itself.
  const display = new Previewer();
  const teardown = teardownOnce(display, host);
  try {
    request.signal?.throwIfAborted();
    display.polisher.setup();
    display.initializeHandlers();
    await display.polisher.add({ [printStylesheetName]: css });
    await display.chunker.hooks.afterParsed.trigger(document.createDocumentFragment(), display.chunker);

    const images = withImageAddresses(request.html);
    const plans: UnitPlan[] = splitUnits(images.html).map((unit) => ({ unit, prefilled: null }));
    const laid: (LaidUnit | null)[] = plans.map(() => null);
    const scratch = document.createElement('div');
    host.appendChild(scratch);
    const pagesArea = document.createElement('div');
    pagesArea.className = 'pagedjs_pages';
    let pageCount = 0;
    let all: HTMLElement[] = [];

    for (let round = 0; round < maxRounds; round++) {
      let done = 0;
      for (let index = 0; index < plans.length; index++) {
        request.signal?.throwIfAborted();
        if (!laid[index]) {
          const html = prefilledHtml(plans[index].unit.html, plans[index].prefilled);
          const key = unitKey(html, css, request.lang);
          const cached = cache.get(key);
          let pages: HTMLElement[];
          if (cached) {
            pages = pagesFromHtml(cached.pages);
            pageCount += pages.length;
            request.onPage?.(pageCount);
          } else {
            pages = await layoutUnit(html, css, request.lang, scratch, request, () => request.onPage?.(++pageCount));
            cache.set(
              key,
              pages.map((page) => page.outerHTML),
            );
          }
          laid[index] = { key, pages };
        }
        request.onUnit?.(++done, plans.length);
      }

      // Stitch: running numbers, the first page, left and right pages.
      all = laid.flatMap((unit) => unit!.pages);
      pageCount = all.length;
      pagesArea.replaceChildren(...all);
      // Margin boxes are measured when sized again: the pages must be in the document.
      if (!pagesArea.isConnected) host.appendChild(pagesArea);
      all.forEach((page, index) => restamp(display, page, index, sided));
      pagesArea.style.setProperty('--pagedjs-page-count', String(all.length));

      const numbers = targetPages(all);
      fillReferences(pagesArea, numbers);
      // Measuring lays pages out: only units whose filled numbers were not checked before.
      const again = laid.map((unit) => {
        const refs = unit!.pages.flatMap((page) => Array.from(page.querySelectorAll<HTMLElement>(refSelector)));
        if (refs.length === 0) return false;
        const filled = refs.map((ref) => ref.style.getPropertyValue('counter-reset')).join('|');
        const known = cache.get(unit!.key);
        if (known?.checked === filled) return false;
        // The same pages with the same numbers overflowed before: lay out again unmeasured.
        if (known?.overflowing === filled) return true;
        const overflowing = unit!.pages.some((page) => page.querySelector(refSelector) && overflows(page));
        if (overflowing) cache.markOverflowing(unit!.key, filled);
        else cache.markChecked(unit!.key, filled);
        return overflowing;
      });
      if (!again.includes(true)) break;
      again.forEach((redo, index) => {
        if (!redo) return;
        plans[index].prefilled = numbers;
        laid[index] = null;
      });
      pageCount = laid.reduce((sum, unit) => sum + (unit ? unit.pages.length : 0), 0);
    }
    scratch.remove();
    request.signal?.throwIfAborted();
    releaseImagesExcept(images.used);
    const pageElements = () => Array.from(pagesArea.querySelectorAll<HTMLElement>(':scope > .pagedjs_page'));
    return { pages: all.length, pageElements, teardown };
  } catch (error) {
    teardown();
    throw error;
  }
}

/** Sets the page's number, and its first, left and right classes, for its place in the document. */
function restamp(display: Previewer, page: HTMLElement, index: number, sided: boolean): void {
  const number = index + 1;
  page.id = `page-${number}`;
  page.dataset.pageNumber = String(number);
  page.classList.toggle('pagedjs_first_page', index === 0);
  const right = index % 2 === 0;
  if (page.classList.contains(right ? 'pagedjs_right_page' : 'pagedjs_left_page')) return;
  page.classList.toggle('pagedjs_right_page', right);
  page.classList.toggle('pagedjs_left_page', !right);
  if (!sided) return;
  // The margin boxes were sized for the other side: size them again.
  for (const box of Array.from(page.querySelectorAll<HTMLElement>('.pagedjs_pagebox [class*="pagedjs_margin"]'))) {
    box.classList.remove('hasContent');
    box.removeAttribute('style');
  }
  void display.chunker.hooks.finalizePage.trigger(page, { element: page }, undefined, display.chunker);
}

/** Writes each reference's target page; references without a target show nothing. */
function fillReferences(pagesArea: HTMLElement, numbers: Map<string, number>): void {
  for (const ref of Array.from(pagesArea.querySelectorAll<HTMLElement>(refSelector))) {
    const page = numbers.get(ref.getAttribute('data-href') ?? '');
    if (page) {
      ref.style.setProperty('counter-reset', `${refCounter} ${page}`);
      ref.removeAttribute(unknownRef);
    } else {
      ref.style.removeProperty('counter-reset');
      ref.setAttribute(unknownRef, '');
    }
  }
}
