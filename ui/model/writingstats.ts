// The figures of the writing statistics of one language: activity from the hourly buckets,
// active days and streaks, the word timeline and its projection, readability, frequent words,
// contents and, for a translation, its coverage.

import { chapterSize, countWords, plainText, walk } from './content';
import { blockHash } from './languages';
import { dayKey } from './stats';
import { commonWords } from './stopwords';
import type { Chapter, ContentNode, DocNode, ExportRecord, Thesis } from './types';

export interface ActivityFigures {
  seconds: number;
  added: number;
  removed: number;
}

export interface HourFigures {
  seconds: number;
  words: number;
}

export interface MonthFigures extends ActivityFigures {
  /** "YYYY-MM". */
  key: string;
  /** Short month and two-digit year, e.g. "mar 25". */
  label: string;
}

export interface TimelinePoint {
  day: string;
  words: number;
}

export interface Projection {
  /** Average words gained per day over the last points of the timeline. */
  perDay: number;
  /** The day the goal is reached at that pace. */
  day: string;
}

export type GulpeaseBand = 'molto facile' | 'facile' | 'impegnativo' | 'difficile';

export interface Readability {
  sentences: number;
  letters: number;
  /** Words per sentence, one decimal. */
  averageSentence: number;
  /** Only for Italian. */
  gulpease: { value: number; band: GulpeaseBand } | null;
}

export interface ContentsFigures {
  figures: number;
  /** Figures whose image is missing or whose licence still has to be checked. */
  figuresToCheck: number;
  footnotes: number;
  citations: number;
  sourcesCited: number;
  sourcesInserted: number;
  externalLinks: number;
  crossReferences: number;
  exports: ExportRecord[];
}

export interface TranslationFigures {
  blocks: number;
  translated: number;
  automatic: number;
  handCorrected: number;
  outdated: number;
  pending: number;
  /** Translated blocks in percent, rounded down (100 with no blocks). */
  coverage: number;
}

export interface ChapterFigures {
  id: string;
  title: string;
  words: number;
  pages: number;
}

export interface WritingStats {
  language: string;
  primary: boolean;
  totals: ActivityFigures;
  /** Monday first. */
  weekdays: HourFigures[];
  hours: HourFigures[];
  /** Seconds per weekday (Monday first) and hour. */
  grid: number[][];
  months: MonthFigures[];
  /** Per local day, in date order. */
  days: Array<ActivityFigures & { day: string }>;
  firstActive: string | null;
  lastActive: string | null;
  activeDays: number;
  longestStreak: number;
  currentStreak: number;
  bestDay: { day: string; words: number } | null;
  timeline: TimelinePoint[];
  projection: Projection | null;
  words: number;
  characters: number;
  pages: number;
  wordGoal: number;
  /** Words as a share of the goal, at most 100; null without a goal. */
  goalPercent: number | null;
  daysSinceCreation: number;
  readability: Readability;
  readingMinutes: number;
  wordsPerHour: number;
  /** Null where words are not separated by spaces. */
  topWords: Array<{ word: string; count: number }> | null;
  contents: ContentsFigures;
  /** 0 = Monday; null without activity. */
  bestWeekday: number | null;
  /** The hour h whose seconds with those of h + 1 are the most; null without activity. */
  bestWindow: number | null;
  chapters: ChapterFigures[];
  translation: TranslationFigures | null;
}

export interface WritingStatsOptions {
  now?: Date;
  /** Locale of the month labels. */
  locale?: string;
  /** Whether an image's licence still has to be checked (by default: not verified). */
  licenceToCheck?: (license: string, verified: boolean) => boolean;
}

const DAY_MS = 86_400_000;
const ACTIVE_DAY_SECONDS = 60;
const MAX_MONTHS = 61;
const MAX_TIMELINE_DAYS = 2000;
const PROJECTION_POINTS = 15;
const READING_WORDS_PER_MINUTE = 230;
const TOP_WORDS = 12;
const UNSPACED = new Set(['zh', 'ja', 'th', 'lo', 'km', 'my']);
const ELIDING = new Set(['it', 'fr']);

const pad = (n: number) => String(n).padStart(2, '0');

/** The local date of a "YYYY-MM-DD" key, at midnight. */
function parseDay(key: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(key);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}

/** The day after a local date (by calendar, so daylight-saving changes do not matter). */
const nextDay = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + 1);
const addDays = (date: Date, days: number) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);

/** Whole calendar days from a to b. */
const daysBetween = (a: Date, b: Date) =>
  Math.round((Date.UTC(b.getFullYear(), b.getMonth(), b.getDate()) - Date.UTC(a.getFullYear(), a.getMonth(), a.getDate())) / DAY_MS);

/** Monday = 0 … Sunday = 6. */
const weekdayOf = (date: Date) => (date.getDay() + 6) % 7;

const baseOf = (language: string) => (language || '').toLowerCase().split(/[-_]/)[0];

export function gulpeaseBand(value: number): GulpeaseBand {
  if (value >= 80) return 'molto facile';
  if (value >= 60) return 'facile';
  if (value >= 40) return 'impegnativo';
  return 'difficile';
}

const sentenceMark = /[.!?…]+(?=\s|$)|[。！？]+/gu;
const nonLetters = /\P{L}+/gu;
const highSurrogate = /[\uD800-\uDBFF]/g;

/** Letters of a text, counted as characters (a letter outside the basic plane counts once). */
function countLetters(text: string): number {
  const letters = text.replace(nonLetters, '');
  return letters.length - (letters.match(highSurrogate)?.length ?? 0);
}

/** Sentences, letters, average sentence length and, for Italian, the Gulpease index of a text. */
export function readability(text: string, language: string): Readability {
  const sentences = Math.max(1, text.match(sentenceMark)?.length ?? 0);
  const letters = countLetters(text);
  const words = Math.max(1, countWords(text));
  const averageSentence = Math.round((words / sentences) * 10) / 10;
  let gulpease: Readability['gulpease'] = null;
  if (baseOf(language) === 'it') {
    const value = Math.min(100, Math.max(0, Math.round(89 + (300 * sentences - 10 * letters) / words)));
    gulpease = { value, band: gulpeaseBand(value) };
  }
  return { sentences, letters, averageSentence, gulpease };
}

const wordRun = /[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu;
const elision = /^(?:l|d|c|s|m|t|v|j|n|q)['’]/u;

/** The most frequent words of a text that are not common words; null for unspaced scripts. */
export function topWords(text: string, language: string, limit = TOP_WORDS): Array<{ word: string; count: number }> | null {
  const lang = baseOf(language);
  if (UNSPACED.has(lang)) return null;
  const common = commonWords[lang];
  const counts = new Map<string, number>();
  for (const match of text.matchAll(wordRun)) {
    let word = match[0].toLowerCase();
    if (ELIDING.has(lang)) word = word.replace(elision, '');
    if (word.length < 4 || (word.length < 8 && [...word].length < 4) || common?.has(word)) continue;
    counts.set(word, (counts.get(word) ?? 0) + 1);
  }
  return [...counts]
    .sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1))
    .slice(0, limit)
    .map(([word, count]) => ({ word, count }));
}

/** The chapters of the thesis as seen in a language: translated blocks replace their source. */
export function chaptersInLanguage(thesis: Thesis, language: string): Chapter[] {
  if (language === thesis.meta.languages.primary) return thesis.chapters;
  return thesis.chapters.map((chapter) => {
    const translation = chapter.translations?.[language];
    const blocks = translation?.blocks ?? {};
    const content: ContentNode[] = [];
    for (const block of chapter.content.content ?? []) {
      const id = typeof block.attrs?.id === 'string' ? block.attrs.id : null;
      const nodes = id ? blocks[id]?.nodes : undefined;
      if (Array.isArray(nodes) && nodes.length > 0) content.push(...nodes);
      else content.push(block);
    }
    const title = typeof translation?.title === 'string' && translation.title !== '' ? translation.title : chapter.title;
    return { ...chapter, title, content: { ...chapter.content, content } as DocNode };
  });
}

/** Coverage of a translation: its blocks by state. */
export function translationFigures(thesis: Thesis, language: string): TranslationFigures {
  const f = { blocks: 0, translated: 0, automatic: 0, handCorrected: 0, outdated: 0, pending: 0 };
  for (const chapter of thesis.chapters) {
    const stored = chapter.translations?.[language]?.blocks ?? {};
    for (const block of chapter.content.content ?? []) {
      f.blocks++;
      const id = typeof block.attrs?.id === 'string' ? block.attrs.id : null;
      const translation = id ? stored[id] : undefined;
      if (!translation) {
        f.pending++;
        continue;
      }
      const current = translation.hash === blockHash(block);
      if (translation.manual) {
        f.translated++;
        f.handCorrected++;
        if (!current) f.outdated++;
      } else if (current) {
        f.translated++;
        f.automatic++;
      } else {
        f.outdated++;
        f.pending++;
      }
    }
  }
  return { ...f, coverage: f.blocks === 0 ? 100 : Math.floor((f.translated / f.blocks) * 100) };
}

function contentsOf(thesis: Thesis, chapters: readonly Chapter[], options: WritingStatsOptions): ContentsFigures {
  const images = new Map(thesis.images.map((image) => [image.id, image]));
  const toCheck = options.licenceToCheck ?? ((_license: string, verified: boolean) => !verified);
  const cited = new Set<string>();
  const f = { figures: 0, figuresToCheck: 0, footnotes: 0, citations: 0, externalLinks: 0, crossReferences: 0 };
  for (const chapter of chapters) {
    walk(chapter.content, (node) => {
      switch (node.type) {
        case 'figure': {
          f.figures++;
          // A figure without a library image (a pasted picture, a survey chart) has nothing to check.
          const imageId = node.attrs?.imageId;
          if (typeof imageId !== 'string' || imageId === '') break;
          const image = images.get(imageId);
          if (!image || toCheck(image.license, image.licenseVerified)) f.figuresToCheck++;
          break;
        }
        case 'footnote':
          f.footnotes++;
          break;
        case 'cite':
          f.citations++;
          if (typeof node.attrs?.sourceId === 'string') cited.add(node.attrs.sourceId);
          break;
        case 'xref':
          f.crossReferences++;
          break;
        case 'youtube':
          f.externalLinks++;
          break;
        case 'text':
          if (node.marks?.some((mark) => mark.type === 'link')) f.externalLinks++;
          break;
      }
    });
  }
  const sourceIds = new Set(thesis.sources.map((s) => s.id));
  return {
    ...f,
    sourcesCited: [...cited].filter((id) => sourceIds.has(id)).length,
    sourcesInserted: thesis.sources.length,
    exports: thesis.stats.exports ?? [],
  };
}

const bucketKey = /^\d{4}-\d{2}-\d{2}T\d{2}$/;

/** "YYYY-MM-DDTHH": the shape is tested first, the pattern only for keys that pass it. */
const isBucketKey = (key: string) => key.length === 13 && key.charCodeAt(10) === 84 && bucketKey.test(key);

function addActivity(into: Map<string, ActivityFigures>, key: string, s: number, a: number, r: number): void {
  const found = into.get(key);
  if (found) {
    found.seconds += s;
    found.added += a;
    found.removed += r;
  } else into.set(key, { seconds: s, added: a, removed: r });
}

function monthLabel(year: number, month: number, locale: string): string {
  const name = new Intl.DateTimeFormat(locale, { month: 'short' }).format(new Date(year, month, 1)).replace(/\.$/, '');
  return `${name} ${pad(year % 100)}`;
}

/** The statistics of a language: the primary language reads the thesis's own, others their `byLang` entry. */
export function writingStats(thesis: Thesis, language: string, options: WritingStatsOptions = {}): WritingStats {
  const now = options.now ?? new Date();
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const todayKey = dayKey(today);
  const primary = language === thesis.meta.languages.primary;
  const own = primary ? thesis.stats : thesis.stats.byLang?.[language];
  const buckets = own?.buckets ?? {};
  const daily = own?.daily ?? {};

  // Buckets: totals, weekdays, hours, grid, days and months.
  const totals = { seconds: 0, added: 0, removed: 0 };
  const weekdays = Array.from({ length: 7 }, () => ({ seconds: 0, words: 0 }));
  const hours = Array.from({ length: 24 }, () => ({ seconds: 0, words: 0 }));
  const grid = Array.from({ length: 7 }, () => Array.from<number>({ length: 24 }).fill(0));
  const perDay = new Map<string, ActivityFigures>();
  const perMonth = new Map<string, ActivityFigures>();
  let firstActive: string | null = null;
  let lastActive: string | null = null;
  // Five years of hours are some 44,000 buckets: the weekday is worked out once per day.
  const weekdayOfDay = new Map<string, number>();
  for (const key in buckets) {
    const raw = buckets[key];
    if (!raw || !isBucketKey(key)) continue;
    const s = Number(raw.s) || 0;
    const a = Number(raw.a) || 0;
    const r = Number(raw.r) || 0;
    const hour = Number(key.slice(11, 13));
    if (hour > 23) continue;
    const day = key.slice(0, 10);
    let weekday = weekdayOfDay.get(day);
    if (weekday === undefined) {
      weekday = weekdayOf(parseDay(day)!);
      weekdayOfDay.set(day, weekday);
    }
    totals.seconds += s;
    totals.added += a;
    totals.removed += r;
    weekdays[weekday].seconds += s;
    weekdays[weekday].words += a;
    hours[hour].seconds += s;
    hours[hour].words += a;
    grid[weekday][hour] += s;
    addActivity(perDay, day, s, a, r);
    addActivity(perMonth, key.slice(0, 7), s, a, r);
    if (s > 0 || a > 0 || r > 0) {
      if (firstActive === null || key < firstActive) firstActive = key;
      if (lastActive === null || key > lastActive) lastActive = key;
    }
  }
  const days = [...perDay].sort((x, y) => (x[0] < y[0] ? -1 : 1)).map(([day, f]) => ({ day, ...f }));

  const created = new Date(thesis.createdAt || now.getTime());
  const end = thesis.stats.finalAt ? new Date(thesis.stats.finalAt) : now;
  const months: MonthFigures[] = [];
  for (
    let y = created.getFullYear(), mo = created.getMonth();
    y < end.getFullYear() || (y === end.getFullYear() && mo <= end.getMonth());
  ) {
    const key = `${y}-${pad(mo + 1)}`;
    months.push({ key, label: monthLabel(y, mo, options.locale ?? 'it'), ...(perMonth.get(key) ?? { seconds: 0, added: 0, removed: 0 }) });
    if (++mo === 12) {
      mo = 0;
      y++;
    }
  }
  if (months.length > MAX_MONTHS) months.splice(0, months.length - MAX_MONTHS);

  // Active days and streaks.
  const active = new Set(days.filter((d) => d.seconds >= ACTIVE_DAY_SECONDS || d.added > 0).map((d) => d.day));
  let longestStreak = 0;
  let run = 0;
  let previous: Date | null = null;
  for (const key of [...active].sort()) {
    const date = parseDay(key)!;
    run = previous && daysBetween(previous, date) === 1 ? run + 1 : 1;
    longestStreak = Math.max(longestStreak, run);
    previous = date;
  }
  let currentStreak = 0;
  for (let date = active.has(todayKey) ? today : addDays(today, -1); active.has(dayKey(date)); date = addDays(date, -1)) currentStreak++;
  let bestDay: WritingStats['bestDay'] = null;
  for (const d of days)
    if (active.has(d.day) && d.added > 0 && (!bestDay || d.added > bestDay.words)) bestDay = { day: d.day, words: d.added };

  // The word timeline from the first recorded day to today, carrying the last known total.
  const chapters = chaptersInLanguage(thesis, language);
  const sizes = chapters.map((c) => chapterSize(c, thesis.meta.fontSize, thesis.meta.lineHeight));
  const words = sizes.reduce((sum, s) => sum + s.words, 0);
  const timeline: TimelinePoint[] = [];
  const dailyKeys = Object.keys(daily)
    .filter((k) => parseDay(k) !== null)
    .sort();
  if (dailyKeys.length > 0) {
    let start = parseDay(dailyKeys[0])!;
    if (daysBetween(start, today) >= MAX_TIMELINE_DAYS) start = addDays(today, -(MAX_TIMELINE_DAYS - 1));
    let known = 0;
    let next = 0;
    const startKey = dayKey(start);
    while (next < dailyKeys.length && dailyKeys[next] < startKey) known = Number(daily[dailyKeys[next++]]) || 0;
    for (let date = start; date <= today; date = nextDay(date)) {
      const key = dayKey(date);
      while (next < dailyKeys.length && dailyKeys[next] <= key) known = Number(daily[dailyKeys[next++]]) || 0;
      timeline.push({ day: key, words: known });
    }
  }
  const wordGoal = Number(thesis.meta.wordGoal) || 0;
  let projection: Projection | null = null;
  if (wordGoal > words && timeline.length > 1) {
    const recent = timeline.slice(-PROJECTION_POINTS);
    const gain = (recent[recent.length - 1].words - recent[0].words) / (recent.length - 1);
    if (gain > 0) projection = { perDay: gain, day: dayKey(addDays(today, Math.ceil((wordGoal - words) / gain))) };
  }

  // The text as written in this language.
  const texts = chapters.map((c) => plainText(c.content));
  const text = chapters.map((c, i) => `${c.title}\n${texts[i]}`).join('\n');
  const characters = texts.reduce((sum, t) => sum + t.length, 0);
  const read = readability(text, language);
  const bestWeekday = totals.seconds > 0 ? weekdays.reduce((best, d, i) => (d.seconds > weekdays[best].seconds ? i : best), 0) : null;
  let bestWindow: number | null = null;
  if (totals.seconds > 0) {
    let most = -1;
    for (let h = 0; h < 24; h++) {
      const seconds = hours[h].seconds + hours[(h + 1) % 24].seconds;
      if (seconds > most) [most, bestWindow] = [seconds, h];
    }
  }

  return {
    language,
    primary,
    totals,
    weekdays,
    hours,
    grid,
    months,
    days,
    firstActive,
    lastActive,
    activeDays: active.size,
    longestStreak,
    currentStreak,
    bestDay,
    timeline,
    projection,
    words,
    characters,
    pages: sizes.reduce((sum, s) => sum + s.pages, 0),
    wordGoal,
    goalPercent: wordGoal > 0 ? Math.min(100, Math.round((words / wordGoal) * 100)) : null,
    daysSinceCreation: Math.max(0, daysBetween(created, today)),
    readability: read,
    readingMinutes: Math.max(1, Math.round(words / READING_WORDS_PER_MINUTE)),
    wordsPerHour: totals.seconds > 300 ? Math.round(totals.added / (totals.seconds / 3600)) : 0,
    topWords: topWords(text, language),
    contents: contentsOf(thesis, chapters, options),
    bestWeekday,
    bestWindow,
    chapters: chapters.map((c, i) => ({ id: c.id, title: c.title, words: sizes[i].words, pages: sizes[i].pages })),
    translation: primary ? null : translationFigures(thesis, language),
  };
}
