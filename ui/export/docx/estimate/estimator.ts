// The page-number estimator the Word writer is handed: the docx library's own layout of the
// package as Word paginates it, measuring the thesis fonts, allowed to guess where it cannot
// follow Word exactly, and keeping what it worked out so the export can report it.

import type { EstimatedPageNumbers, PageNumberEstimator, PageNumberGuess } from 'docx';
import { estimatePageNumbersWith, type MeasureWidth } from 'docx/layout';

export interface EstimateReport {
  /** False when the layout did not settle and the page numbers were left blank. */
  settled: boolean;
  pageCount: number | null;
  sectionPageCounts: ReadonlyArray<number | undefined>;
  /** The page of every bookmark, as a number. */
  bookmarkPages: ReadonlyMap<string, number>;
  /** Where the layout guessed, by page. */
  guesses: readonly PageNumberGuess[];
}

export interface PageEstimator {
  estimator: PageNumberEstimator;
  /** What the last run worked out; null before it ran. */
  report(): EstimateReport | null;
}

export interface PageEstimatorOptions {
  /** Text widths in the thesis font; the library's tables of common fonts when absent. */
  measureWidth?: MeasureWidth;
  /** Lay out past what the layout cannot follow exactly (default true). */
  guess?: boolean;
}

export function summarise(result: EstimatedPageNumbers): EstimateReport {
  const bookmarkPages = new Map<string, number>(result.bookmarkPageNumbers ?? []);
  if (!result.bookmarkPageNumbers)
    for (const [name, shown] of result.bookmarks) {
      const n = Number(shown);
      if (Number.isInteger(n)) bookmarkPages.set(name, n);
    }
  return {
    settled: result.bookmarks.size > 0 || result.pageCount !== undefined,
    pageCount: result.pageCount ?? null,
    sectionPageCounts: result.sectionPageCounts ?? [],
    bookmarkPages,
    guesses: result.guesses ?? [],
  };
}

/** An estimator for one export. */
export function createPageEstimator(options: PageEstimatorOptions = {}): PageEstimator {
  const base = estimatePageNumbersWith({
    guess: options.guess ?? true,
    ...(options.measureWidth ? { measureWidth: options.measureWidth } : {}),
  });
  let last: EstimateReport | null = null;
  const run = (...args: Parameters<PageNumberEstimator>): EstimatedPageNumbers => {
    const result = base(...args);
    last = summarise(result);
    return result;
  };
  const estimator: PageNumberEstimator = base.listNumbers ? Object.assign(run, { listNumbers: base.listNumbers }) : run;
  return { estimator, report: () => last };
}
