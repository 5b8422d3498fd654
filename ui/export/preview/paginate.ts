// Laying the typeset document out into pages with Paged.js, inside a host element.
//
// Layout cost grows with every finished page left in the layout tree, so pages two or
// more behind the one being filled are taken out of layout (display: none) while the
// rest is paginated, and put back when pagination ends. Page-number targets are resolved
// from each page's counter style, which does not depend on the page being displayed.

import { Previewer } from 'pagedjs';
import { wrapDocument } from '../html';
import { printStylesheetName } from '../styles';

export interface PaginateRequest {
  /** The document body HTML. */
  html: string;
  /** `velmar-print.css`. */
  css: string;
  lang: string;
  host: HTMLElement;
  /** Called after each laid-out page with the running count. */
  onPage?(count: number): void;
  /** Hide finished pages from layout while paginating (default true). */
  hideFinished?: boolean;
  /** Stops the layout before its next page; the promise then rejects with the abort reason. */
  signal?: AbortSignal;
}

export interface Pagination {
  pages: number;
  /** The rendered page elements, in order. */
  pageElements(): HTMLElement[];
  /** Removes the engine's styles and empties the host element. */
  teardown(): void;
}

/** Runs `callback` in a new task, as soon as the event loop gets to it. */
export function nextTask(callback: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    callback();
  };
  channel.port2.postMessage(null);
}

/** How many laid-out pages stay displayed behind the page being filled. */
const keepDisplayed = 2;

/** Removes a previewer's styles and the pages it put into `host`; later calls do nothing. */
export function teardownOnce(previewer: Previewer, host: HTMLElement): () => void {
  let torn = false;
  return () => {
    if (torn) return;
    torn = true;
    try {
      previewer.polisher.destroy();
    } catch {
      // Nothing inserted yet.
    }
    host.replaceChildren();
  };
}

export async function paginate(request: PaginateRequest): Promise<Pagination> {
  const previewer = new Previewer();
  // Paged.js lays out one page per animation frame; a message task yields to input just as
  // well without waiting for the next frame (pagination a third faster in WebKitGTK).
  previewer.chunker.q.tick = nextTask;
  const template = document.createElement('template');
  // The HTML comes from the document builder, which escapes every text and attribute.
  template.innerHTML = wrapDocument(request.html, request.lang);
  const hidden: HTMLElement[] = [];
  let count = 0;
  const hide = request.hideFinished !== false;
  // Paged.js has no way to abort: its own stop() resumes. A hook that throws before a page
  // is laid out ends the layout loop with that error.
  previewer.chunker.hooks.beforePageLayout.register(() => request.signal?.throwIfAborted());
  previewer.chunker.hooks.afterPageLayout.register((pageElement: HTMLElement) => {
    count++;
    if (hide) {
      const pages = pageElement.parentElement?.children;
      const stale = pages ? (pages[pages.length - 1 - keepDisplayed] as HTMLElement | undefined) : undefined;
      if (stale && stale.style.display !== 'none') {
        stale.style.display = 'none';
        hidden.push(stale);
      }
    }
    request.onPage?.(count);
  });
  const teardown = teardownOnce(previewer, request.host);
  try {
    request.signal?.throwIfAborted();
    const flow = await previewer.preview(template.content, [{ [printStylesheetName]: request.css }], request.host);
    request.signal?.throwIfAborted();
    for (const page of hidden) page.style.removeProperty('display');
    const pageElements = () => Array.from(request.host.querySelectorAll<HTMLElement>('.pagedjs_page'));
    return { pages: flow.total ?? pageElements().length, pageElements, teardown };
  } catch (error) {
    teardown();
    throw error;
  }
}

/** For each chapter, the number of pages on which it appears. */
export function chapterPageCounts(pages: readonly Element[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const page of pages) {
    const ids = new Set<string>();
    for (const element of Array.from(page.querySelectorAll('[data-chapter-id]'))) {
      const id = element.getAttribute('data-chapter-id');
      if (id) ids.add(id);
    }
    for (const id of ids) counts[id] = (counts[id] ?? 0) + 1;
  }
  return counts;
}
