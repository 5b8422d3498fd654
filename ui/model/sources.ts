import { newId } from './ids';
import type { Source } from './types';

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value)).trim();

/** The key that tells two sources apart: DOI, else ISBN, else title|year, in lower case. */
export function sourceKey(source: Partial<Source>): string {
  const doi = text(source.doi);
  if (doi) return doi.toLowerCase();
  const isbn = text(source.isbn);
  if (isbn) return isbn.toLowerCase();
  return `${text(source.title)}|${text(source.year)}`.toLowerCase();
}

/**
 * Puts the sources of `batch` whose key is neither among `existing` nor earlier in the
 * batch in front of `existing`, in batch order, with new ids and `createdAt`.
 */
export function mergeSources(
  existing: readonly Source[],
  batch: ReadonlyArray<Partial<Source>>,
  now: number,
): { sources: Source[]; added: number } {
  const seen = new Set(existing.map(sourceKey));
  const fresh: Source[] = [];
  for (const candidate of batch) {
    const key = sourceKey(candidate);
    if (seen.has(key)) continue;
    seen.add(key);
    fresh.push({ ...candidate, id: newId(), createdAt: now });
  }
  return { sources: fresh.length ? [...fresh, ...existing] : (existing as Source[]), added: fresh.length };
}
