// Laid-out pages of document units, kept as HTML text for the rest of the run so that the
// preview lays out again only the units that changed. Text is far lighter than live page
// elements (no layout boxes, no decoded images); the least recently used units go first
// once the cache holds more than its budget.

export interface CachedUnit {
  /** The outer HTML of each page, in order. */
  pages: string[];
  /** Characters held, for the budget. */
  size: number;
  /** The page numbers last filled in without any page overflowing. */
  checked?: string;
  /** The page numbers last filled in that made a page overflow. */
  overflowing?: string;
}

export class PageCache {
  private readonly units = new Map<string, CachedUnit>();
  private held = 0;

  /** `budget` in characters of page HTML. */
  constructor(private readonly budget: number) {}

  get(key: string): CachedUnit | undefined {
    const unit = this.units.get(key);
    if (unit) {
      // Most recently used last.
      this.units.delete(key);
      this.units.set(key, unit);
    }
    return unit;
  }

  set(key: string, pages: string[]): void {
    const size = pages.reduce((sum, page) => sum + page.length, 0);
    this.delete(key);
    if (size > this.budget) return;
    this.units.set(key, { pages, size });
    this.held += size;
    for (const [oldest, unit] of this.units) {
      if (this.held <= this.budget) break;
      this.units.delete(oldest);
      this.held -= unit.size;
    }
  }

  /** Records that the unit's pages hold these filled page numbers without overflowing. */
  markChecked(key: string, filled: string): void {
    const unit = this.units.get(key);
    if (unit) unit.checked = filled;
  }

  /** Records that these filled page numbers make one of the unit's pages overflow. */
  markOverflowing(key: string, filled: string): void {
    const unit = this.units.get(key);
    if (unit) unit.overflowing = filled;
  }

  delete(key: string): void {
    const unit = this.units.get(key);
    if (!unit) return;
    this.units.delete(key);
    this.held -= unit.size;
  }

  clear(): void {
    this.units.clear();
    this.held = 0;
  }

  get size(): number {
    return this.held;
  }

  get count(): number {
    return this.units.size;
  }
}

/** The cache the preview shares across its openings: about two large theses of pages. */
export const previewPageCache = new PageCache(80_000_000);
