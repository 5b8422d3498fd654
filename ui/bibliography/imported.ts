// What importers produce: sources without id and creation time, and a report of what was
// left out.

import { emptySource, type BibSource } from '../citations/types';

export type ImportedSource = Omit<BibSource, 'id' | 'createdAt'>;

export interface SkippedEntry {
  /** 1-based line of the entry's start in the file (0 when not known). */
  line: number;
  /** The entry's key or index, as the file names it. */
  key: string;
  reason: string;
}

export interface ImportResult {
  sources: ImportedSource[];
  /** The key of each source in the file (its index for formats without keys), parallel to `sources`. */
  keys: string[];
  skipped: SkippedEntry[];
}

export type ImportErrorCode = 'too-large' | 'too-slow' | 'not-json' | 'not-csl';

/** A file that cannot be imported at all; the message is the system's own Italian text. */
export class ImportError extends Error {
  constructor(
    readonly code: ImportErrorCode,
    message: string,
  ) {
    super(message);
    this.name = 'ImportError';
  }
}

export interface ImportLimits {
  /** Largest text accepted, in UTF-16 code units. */
  maxChars: number;
  /** Time after which reading stops, keeping what was read. */
  maxMillis: number;
}

export const importLimits: ImportLimits = { maxChars: 50 * 1024 * 1024, maxMillis: 10_000 };

export function blankSource(): ImportedSource {
  return emptySource();
}

/** Text with its white space collapsed and trimmed. */
export function cleanText(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value !== 'string') return '';
  return value.replace(/\s+/g, ' ').trim();
}

/** The first four-digit number of a text. */
export function firstYear(text: string): string {
  return /\d{4}/.exec(text)?.[0] ?? '';
}
