// What one import may cost. Outside files can be built to explode (compressed bombs, entity
// expansion, absurd page counts or image sizes), so every importer checks its budget before
// and while it works and names the exceeded one in its error.

import { maxChapterNodes, maxPasteChars } from '../model/limits';
import { t } from '../text/i18n';

export type BudgetName = 'unpackedBytes' | 'zipEntries' | 'textChars' | 'nesting' | 'nodes' | 'pages' | 'pixels' | 'timeMs';

export const importBudgets: Readonly<Record<BudgetName, number>> = {
  /** Bytes a Word package may unpack to. */
  unpackedBytes: 256 * 1024 * 1024,
  /** Entries a Word package may hold. */
  zipEntries: 10_000,
  /** Characters of text or HTML one document may bring. */
  textChars: maxPasteChars,
  /** Depth of nested elements kept; deeper ones are unwrapped. */
  nesting: 64,
  /** Content nodes of all imported chapters together. */
  nodes: maxChapterNodes,
  /** Pages of a PDF. */
  pages: 2_000,
  /** Pixels of one image (width × height). */
  pixels: 50_000_000,
  /** Wall-clock time of one conversion. */
  timeMs: 180_000,
};

/** A file that would cost more than its budget. */
export class BudgetExceeded extends Error {
  constructor(
    readonly budget: BudgetName,
    readonly limit: number,
  ) {
    super(budgetMessage(budget, limit));
    this.name = 'BudgetExceeded';
  }
}

function budgetMessage(budget: BudgetName, limit: number): string {
  const n = String(limit);
  switch (budget) {
    case 'unpackedBytes':
      return t('il file decompresso supera il limite di {n} MB', { n: Math.round(limit / (1024 * 1024)) });
    case 'zipEntries':
      return t('il pacchetto contiene più di {n} file', { n });
    case 'textChars':
      return t('il testo supera il limite di {n} caratteri', { n });
    case 'nesting':
      return t('gli elementi annidati superano il limite di {n} livelli', { n });
    case 'nodes':
      return t('il documento supera il limite di {n} elementi', { n });
    case 'pages':
      return t('il PDF supera il limite di {n} pagine', { n });
    case 'pixels':
      return t('l’immagine supera il limite di {n} megapixel', { n: Math.round(limit / 1_000_000) });
    case 'timeMs':
      return t('la conversione supera il limite di {n} secondi', { n: Math.round(limit / 1000) });
  }
}

const dataAddress = /data:[\w.+-]+\/[\w.+-]+(?:;[\w=.+-]+)*,[^"'\s)<>]*/g;

/**
 * The length of HTML without the pictures it carries as data addresses: those count against
 * the byte and pixel budgets, and a thesis full of figures is not a long text.
 */
export function textLength(html: string): number {
  let pictures = 0;
  for (const match of html.matchAll(dataAddress)) pictures += match[0].length;
  return html.length - pictures;
}

/** Refuses a value over its budget. */
export function checkBudget(budget: BudgetName, value: number, limit: number = importBudgets[budget]): void {
  if (value > limit) throw new BudgetExceeded(budget, limit);
}

/** Runs work against the time budget: rejects when it takes longer. */
export function withinTime<T>(work: Promise<T>, limit: number = importBudgets.timeMs): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new BudgetExceeded('timeMs', limit)), limit);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}
