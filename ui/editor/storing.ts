import { ID_BLOCK_TYPES } from '../model/blockids';
import { newId } from '../model/ids';
import type { ContentNode, DocNode } from '../model/types';

// When and what the chapter editor stores.

export const STORE_DELAY_MS = 300;
/** Longest wait after the first unstored change: typing without pause is stored too. */
export const STORE_MAX_WAIT_MS = 1000;

/**
 * Stores edits 300 ms after the last change (each change restarts the wait) but at most
 * 1 s after the first unstored one, or at once on `flush`. `store` is called with what
 * `read` returns at that moment.
 */
export class StoreScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private pending: (() => void) | null = null;
  private firstChangeAt = 0;

  constructor(
    private readonly delayMs = STORE_DELAY_MS,
    private readonly maxWaitMs = STORE_MAX_WAIT_MS,
  ) {}

  /** Records a change; `write` runs when the wait ends or at the next flush. */
  changed(write: () => void): void {
    const now = Date.now();
    if (this.pending === null) this.firstChangeAt = now;
    this.pending = write;
    if (this.timer !== null) clearTimeout(this.timer);
    const wait = Math.min(this.delayMs, this.firstChangeAt + this.maxWaitMs - now);
    this.timer = setTimeout(() => this.flush(), Math.max(0, wait));
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  /** Writes pending edits now. */
  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const write = this.pending;
    this.pending = null;
    write?.();
  }

  /** Drops pending edits without writing them. */
  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.pending = null;
  }
}

const TOP_LEVEL_WITH_ID: ReadonlySet<string> = new Set(ID_BLOCK_TYPES);

/**
 * Gives an id to every top-level block that lacks one. Returns null when all have one, so the
 * caller knows whether the chapter needs storing.
 */
export function withTopLevelIds(content: DocNode, makeId: () => string = newId): DocNode | null {
  const blocks = content.content ?? [];
  if (!blocks.some((block) => TOP_LEVEL_WITH_ID.has(block.type) && !block.attrs?.id)) return null;
  return {
    ...content,
    content: blocks.map((block): ContentNode =>
      TOP_LEVEL_WITH_ID.has(block.type) && !block.attrs?.id ? { ...block, attrs: { ...block.attrs, id: makeId() } } : block,
    ),
  };
}

/** An empty chapter: one empty paragraph. */
export function emptyContent(): DocNode {
  return { type: 'doc', content: [{ type: 'paragraph' }] };
}

export const ZOOM_KEY = 'velmar.zoom';
export const ZOOM_LEVELS = [0.75, 0.9, 1, 1.1, 1.25, 1.5] as const;

/** The page zoom kept in local storage (default 1). */
export function loadZoom(storage: Pick<Storage, 'getItem'> | null = safeStorage()): number {
  const value = Number(storage?.getItem(ZOOM_KEY) ?? '');
  return Number.isFinite(value) && value >= 0.25 && value <= 4 ? value : 1;
}

export function saveZoom(zoom: number, storage: Pick<Storage, 'setItem'> | null = safeStorage()): void {
  try {
    storage?.setItem(ZOOM_KEY, String(zoom));
  } catch {
    // A full or blocked storage only loses the zoom.
  }
}

function safeStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export const JUMP_DELAY_MS = 80;
export const FLASH_MS = 1600;

/**
 * Scrolls the element with this `data-id` to the centre 80 ms from now and flashes it for
 * 1.6 s; `done` runs once the request is handled, found or not. Returns a cancel function.
 */
export function jumpToTarget(root: ParentNode, id: string, done: () => void): () => void {
  let flashTimer: ReturnType<typeof setTimeout> | null = null;
  const timer = setTimeout(() => {
    const element = root.querySelector<HTMLElement>(`[data-id="${cssEscape(id)}"]`);
    if (element) {
      element.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
      element.classList.add('flash');
      flashTimer = setTimeout(() => element.classList.remove('flash'), FLASH_MS);
    }
    done();
  }, JUMP_DELAY_MS);
  return () => {
    clearTimeout(timer);
    if (flashTimer !== null) clearTimeout(flashTimer);
  };
}

function cssEscape(value: string): string {
  return typeof CSS !== 'undefined' && CSS.escape ? CSS.escape(value) : value.replace(/["\\]/g, '\\$&');
}
