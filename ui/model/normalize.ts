// Bringing a stored thesis to its current shape. Every field takes its type: missing or
// wrongly typed values take their defaults, list items that are not records are dropped and
// records get their fields repaired; unknown keys are kept as they are, so data written by a
// newer version survives.

import { cleanContext, cleanDoc, cleanNodes, type CleanContext } from './cleancontent';
import { defaultLayout, defaultMeta, emptyStats } from './defaults';
import { newId } from './ids';
import { ContentTally } from './limits';
import { reuse } from './reuse';
import type { Chapter, Layout, Meta, Stats, Thesis } from './types';

/** Schema version written into every thesis. */
export const thesisVersion = 1;

type Dict = Record<string, unknown>;

const isObject = (value: unknown): value is Dict => typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The value in the type of its default: a number written as text becomes a number and a
 * number becomes text where text is due; anything else takes the default.
 */
function asTypeOf<T>(value: unknown, fallback: T): T {
  if (value === undefined) return fallback;
  switch (typeof fallback) {
    case 'string':
      if (typeof value === 'string') return value as T;
      return (isNumber(value) ? String(value) : fallback) as T;
    case 'number':
      if (isNumber(value)) return value as T;
      if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value) as T;
      return fallback;
    case 'boolean':
      return (typeof value === 'boolean' ? value : fallback) as T;
    default:
      return value as T;
  }
}

/** `stored` over `defaults`, each default key in the default's type; other keys kept. */
function typedOver<T extends object>(defaults: T, stored: unknown): T {
  const source = isObject(stored) ? stored : {};
  const result: Dict = { ...source };
  for (const [key, fallback] of Object.entries(defaults)) result[key] = asTypeOf(source[key], fallback);
  return result as T;
}

const oneOf = <T extends string>(value: T, allowed: readonly T[], fallback: T): T => (allowed.includes(value) ? value : fallback);

/** A record of a list: an object with a non-empty string id and its fields typed. */
function record<T>(raw: unknown, fields: Dict): T | null {
  if (!isObject(raw)) return null;
  const item = typedOver(fields, raw);
  item.id = typeof raw.id === 'string' && raw.id !== '' ? raw.id : newId();
  return item as T;
}

function records<T>(raw: unknown, fields: Dict, repair: (item: Dict) => Dict | null = (item) => item): T[] {
  if (!Array.isArray(raw)) return [];
  const result: T[] = [];
  for (const entry of raw) {
    const item = record<Dict>(entry, fields);
    const repaired = item && repair(item);
    if (repaired) result.push(repaired as T);
  }
  return result;
}

/** Items of a list that are objects, each with the given fields typed; others dropped. */
const objects = (raw: unknown, fields: Dict): Dict[] =>
  Array.isArray(raw) ? raw.filter(isObject).map((item) => typedOver(fields, item)) : [];

/** Entries of an object map whose values pass `value`, repaired by it; others dropped. */
function mapOf<T>(raw: unknown, value: (entry: unknown) => T | null): Record<string, T> {
  const result: Record<string, T> = {};
  if (!isObject(raw)) return result;
  for (const [key, entry] of Object.entries(raw)) {
    const repaired = value(entry);
    if (repaired !== null) result[key] = repaired;
  }
  return reuse(raw, result);
}

const maxSecondaryLanguages = 9;

function normalizeMeta(stored: unknown, now: Date): Meta {
  const defaults = defaultMeta(now);
  const source = isObject(stored) ? stored : {};
  const meta = typedOver(defaults, source);
  const languages = isObject(source.languages) ? source.languages : {};
  const primary = typeof languages.primary === 'string' && languages.primary !== '' ? languages.primary : defaults.languages.primary;
  const secondary = Array.isArray(languages.secondary)
    ? [...new Set(languages.secondary.filter((lang): lang is string => typeof lang === 'string' && lang !== '' && lang !== primary))]
    : [];
  meta.languages = { ...languages, primary, secondary: secondary.slice(0, maxSecondaryLanguages) };
  meta.translation = typedOver(defaults.translation, source.translation);
  if ('reviewRequired' in source && typeof source.reviewRequired !== 'boolean') delete meta.reviewRequired;
  if ('supervisorEmail' in source && typeof source.supervisorEmail !== 'string') delete meta.supervisorEmail;
  return meta;
}

function normalizeLayout(stored: unknown): Layout {
  const defaults = defaultLayout();
  const layout = typedOver(defaults, stored);
  layout.paper = oneOf(layout.paper, ['A4', 'B5', 'A5', 'Letter'], defaults.paper);
  layout.paperMode = oneOf(layout.paperMode, ['white', 'temperature', 'color'], defaults.paperMode);
  return layout;
}

const bucket = (entry: unknown) => (isObject(entry) ? typedOver({ s: 0, a: 0, r: 0 }, entry) : null);
const count = (entry: unknown) => (isNumber(entry) ? entry : null);

function normalizeStats(stored: unknown): Stats {
  const source = isObject(stored) ? stored : {};
  return {
    ...emptyStats(),
    ...source,
    buckets: mapOf(source.buckets, bucket),
    daily: mapOf(source.daily, count),
    exports: objects(source.exports, { at: 0, format: '', final: false }),
    finalAt: isNumber(source.finalAt) ? source.finalAt : null,
    freezeLog: objects(source.freezeLog, { at: 0 }).filter((entry) => entry.action === 'freeze' || entry.action === 'unfreeze'),
    byLang: mapOf(source.byLang, (entry) =>
      isObject(entry) ? { ...entry, buckets: mapOf(entry.buckets, bucket), daily: mapOf(entry.daily, count) } : null,
    ),
  } as unknown as Stats;
}

function normalizeTranslation(entry: unknown, context: CleanContext): Dict | null {
  if (!isObject(entry)) return null;
  const translation: Dict = { ...entry };
  if ('title' in entry && typeof entry.title !== 'string') delete translation.title;
  if ('titleHash' in entry && typeof entry.titleHash !== 'string') delete translation.titleHash;
  if ('titleManual' in entry && typeof entry.titleManual !== 'boolean') delete translation.titleManual;
  if ('blocks' in entry) {
    translation.blocks = mapOf(entry.blocks, (block) =>
      isObject(block)
        ? reuse(block, { ...typedOver({ hash: '', manual: false, engine: '', at: 0 }, block), nodes: cleanNodes(block.nodes, context) })
        : null,
    );
  }
  return reuse(entry, translation);
}

/**
 * One chapter in its proper shape. Throws ContentTooLarge when its content (with its
 * translations) is beyond the budget.
 */
export function normalizeChapter(raw: Dict): Chapter {
  const tally = new ContentTally();
  const chapter: Dict = { ...raw };
  // Translated blocks share the ids of the blocks they translate: theirs are left alone.
  const translated = cleanContext(tally, null);
  chapter.id = typeof raw.id === 'string' && raw.id !== '' ? raw.id : newId();
  chapter.title = asTypeOf(raw.title, '');
  chapter.numbered = typeof raw.numbered === 'boolean' ? raw.numbered : true;
  chapter.content = cleanDoc(raw.content, cleanContext(tally));
  if ('translations' in raw) {
    if (isObject(raw.translations)) chapter.translations = mapOf(raw.translations, (entry) => normalizeTranslation(entry, translated));
    else delete chapter.translations;
  }
  if ('approval' in raw && !isObject(raw.approval)) delete chapter.approval;
  return chapter as Chapter;
}

const pageImage = (entry: unknown) => (isObject(entry) && typeof entry.src === 'string' ? typedOver({ src: '', w: 0, h: 0 }, entry) : null);

// Fields of a source that are text; the year may also be a number.
const sourceTexts = [
  'type',
  'title',
  'container',
  'publisher',
  'place',
  'volume',
  'issue',
  'pages',
  'edition',
  'doi',
  'isbn',
  'url',
  'accessed',
  'institution',
  'note',
];

function repairSource(source: Dict): Dict {
  for (const key of sourceTexts) {
    if (!(key in source) || typeof source[key] === 'string') continue;
    if (isNumber(source[key])) source[key] = String(source[key]);
    else delete source[key];
  }
  if ('year' in source && typeof source.year !== 'string' && !isNumber(source.year)) delete source.year;
  if ('createdAt' in source && !isNumber(source.createdAt)) delete source.createdAt;
  for (const key of ['authors', 'editors']) {
    if (key in source) source[key] = objects(source[key], { family: '', given: '' });
  }
  return source;
}

function repairTranscript(transcript: Dict): Dict {
  if ('content' in transcript) transcript.content = cleanDoc(transcript.content);
  for (const key of ['segments']) if (key in transcript && !Array.isArray(transcript[key])) transcript[key] = [];
  if ('speakers' in transcript && !isObject(transcript.speakers)) transcript.speakers = {};
  return transcript;
}

function repairSurvey(survey: Dict): Dict {
  for (const key of ['questions', 'reports']) if (key in survey && !Array.isArray(survey[key])) survey[key] = [];
  if ('data' in survey && !isObject(survey.data)) delete survey.data;
  return survey;
}

/** The chapter records of a stored thesis (its items that are objects). */
export const storedChapters = (stored: Dict): Dict[] => (Array.isArray(stored.chapters) ? stored.chapters.filter(isObject) : []);

/** The thesis around chapters already normalised. */
export function assembleThesis(stored: Dict, chapters: Chapter[], now: Date = new Date()): Thesis {
  const time = now.getTime();
  return {
    ...stored,
    version: isNumber(stored.version) ? stored.version : thesisVersion,
    id: typeof stored.id === 'string' && stored.id !== '' ? stored.id : newId(),
    meta: normalizeMeta(stored.meta, now),
    layout: normalizeLayout(stored.layout),
    chapters,
    notes: records(stored.notes, { text: '', createdAt: 0, used: false }),
    resources: records(stored.resources, { url: '', title: '', note: '' }),
    images: records(stored.images, {
      addedAt: 0,
      name: '',
      src: '',
      width: 0,
      height: 0,
      license: 'unknown',
      author: '',
      sourceUrl: '',
      licenseUrl: '',
      licenseVerified: false,
    }),
    attachments: records(stored.attachments, { addedAt: 0, name: '', pages: 0, sha256: '', pdf: '' }, (attachment) => ({
      ...attachment,
      pageImages: Array.isArray(attachment.pageImages) ? attachment.pageImages.map(pageImage) : [],
    })),
    sources: records(stored.sources, {}, repairSource),
    surveys: records(stored.surveys, {}, repairSurvey),
    transcripts: records(stored.transcripts, {}, repairTranscript),
    stats: normalizeStats(stored.stats),
    frozen: isObject(stored.frozen) ? stored.frozen : null,
    reviewLog: objects(stored.reviewLog, { at: 0, kind: '', detail: '' }),
    metaTranslations: mapOf(stored.metaTranslations, (fields) =>
      isObject(fields)
        ? mapOf(fields, (entry) => (isObject(entry) ? typedOver({ text: '', hash: '', manual: false }, entry) : null))
        : null,
    ),
    createdAt: isNumber(stored.createdAt) ? stored.createdAt : time,
    updatedAt: isNumber(stored.updatedAt) ? stored.updatedAt : time,
  } as Thesis;
}

/**
 * Brings a stored thesis to the current shape. Returns a new object; the input is not
 * changed. Throws ContentTooLarge when a chapter is beyond the budget.
 */
// Theses this module produced. Theses are never changed in place, so one of these needs no
// second pass (the store normalises whatever it loads; opening has already done it gradually).
const normalized = new WeakSet<object>();

function remember(thesis: Thesis): Thesis {
  normalized.add(thesis);
  return thesis;
}

export function normalizeThesis(stored: Dict, now: Date = new Date()): Thesis {
  if (normalized.has(stored)) return stored as unknown as Thesis;
  return remember(assembleThesis(stored, storedChapters(stored).map(normalizeChapter), now));
}

/**
 * As normalizeThesis, giving the event loop a turn between chapters so that the window keeps
 * answering while a large thesis opens; `progress` hears the share done (0 to 1).
 */
export async function normalizeThesisGradually(
  stored: Dict,
  progress: (done: number) => void = () => {},
  yieldTurn: () => Promise<void> = () => new Promise((resolve) => setTimeout(resolve, 0)),
  now: Date = new Date(),
): Promise<Thesis> {
  if (normalized.has(stored)) return stored as unknown as Thesis;
  const raw = storedChapters(stored);
  const chapters: Chapter[] = [];
  for (const chapter of raw) {
    chapters.push(normalizeChapter(chapter));
    progress(chapters.length / raw.length);
    await yieldTurn();
  }
  return remember(assembleThesis(stored, chapters, now));
}
