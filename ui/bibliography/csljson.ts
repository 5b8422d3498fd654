// CSL-JSON import: a list of items, or an object with `items`.

import type { PersonName, SourceType } from '../citations/types';
import {
  blankSource,
  cleanText,
  ImportError,
  importLimits,
  type ImportedSource,
  type ImportLimits,
  type ImportResult,
  type SkippedEntry,
} from './imported';

const typeMap: Record<string, SourceType> = {
  book: 'book',
  'article-journal': 'article',
  'article-magazine': 'article',
  'article-newspaper': 'article',
  'paper-conference': 'article',
  chapter: 'chapter',
  thesis: 'thesis',
  webpage: 'web',
  'post-weblog': 'web',
  report: 'report',
};

function names(value: unknown): PersonName[] {
  if (!Array.isArray(value)) return [];
  const list: PersonName[] = [];
  for (const item of value) {
    if (!item || typeof item !== 'object') continue;
    const record = item as Record<string, unknown>;
    const family = cleanText(record.family) || cleanText(record.literal);
    const given = cleanText(record.family) ? cleanText(record.given) : '';
    if (family) list.push({ family, given });
  }
  return list;
}

const pad = (part: unknown) => String(part).padStart(2, '0');

/** A CSL date: its first date-parts joined by "-" (month and day padded), else `raw`. */
function dateText(value: unknown): string {
  if (!value || typeof value !== 'object') return '';
  const record = value as Record<string, unknown>;
  const parts = Array.isArray(record['date-parts']) ? record['date-parts'][0] : undefined;
  if (
    Array.isArray(parts) &&
    parts.length &&
    parts.every((part) => typeof part === 'number' || (typeof part === 'string' && /^\d+$/.test(part)))
  ) {
    return parts.map((part, i) => (i === 0 ? String(part) : pad(part))).join('-');
  }
  return cleanText(record.raw);
}

function toSource(item: Record<string, unknown>): ImportedSource {
  const source = blankSource();
  source.type = typeMap[String(item.type)] ?? 'other';
  source.authors = names(item.author);
  source.editors = names(item.editor);
  source.title = cleanText(item.title);
  source.container = cleanText(item['container-title']);
  source.publisher = cleanText(item.publisher);
  source.place = cleanText(item['publisher-place']);
  source.year = dateText(item.issued).slice(0, 4);
  source.volume = cleanText(item.volume);
  source.issue = cleanText(item.issue);
  source.pages = cleanText(item.page);
  source.edition = cleanText(item.edition);
  source.doi = cleanText(item.DOI);
  source.isbn = cleanText(item.ISBN);
  source.url = cleanText(item.URL);
  source.accessed = dateText(item.accessed);
  source.note = cleanText(item.note);
  if (source.type === 'thesis') source.institution = source.publisher;
  return source;
}

/** The sources of a CSL-JSON text; items that are not objects or have no title are reported. */
export function parseCslJson(text: string, limits: ImportLimits = importLimits): ImportResult {
  if (text.length > limits.maxChars)
    throw new ImportError('too-large', `File troppo grande (oltre ${Math.round(limits.maxChars / 1048576)} MB)`);
  let data: unknown;
  try {
    data = JSON.parse(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
  } catch (error) {
    throw new ImportError('not-json', `JSON non valido (${error instanceof Error ? error.message : String(error)})`);
  }
  const items = Array.isArray(data)
    ? data
    : data && typeof data === 'object' && Array.isArray((data as Record<string, unknown>).items)
      ? ((data as Record<string, unknown>).items as unknown[])
      : null;
  if (!items) throw new ImportError('not-csl', 'Non è un elenco CSL-JSON');
  const sources: ImportedSource[] = [];
  const keys: string[] = [];
  const skipped: SkippedEntry[] = [];
  items.forEach((item, index) => {
    const key =
      item && typeof item === 'object' && typeof (item as Record<string, unknown>).id !== 'object'
        ? String((item as Record<string, unknown>).id ?? index + 1)
        : String(index + 1);
    if (!item || typeof item !== 'object' || Array.isArray(item)) {
      skipped.push({ line: 0, key, reason: 'voce non valida' });
      return;
    }
    const source = toSource(item as Record<string, unknown>);
    if (!source.title) {
      skipped.push({ line: 0, key, reason: 'voce senza titolo' });
      return;
    }
    sources.push(source);
    keys.push(key);
  });
  return { sources, keys, skipped };
}
