import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { blockHash } from './languages';
import { newThesis } from './thesis';
import type { Bucket, ContentNode, DocNode, Thesis } from './types';
import { readability, topWords, translationFigures, writingStats } from './writingstats';

const text = (value: string, marks?: ContentNode['marks']): ContentNode => ({ type: 'text', text: value, ...(marks ? { marks } : {}) });
const p = (...content: Array<ContentNode | string>): ContentNode => ({
  type: 'paragraph',
  content: content.map((item) => (typeof item === 'string' ? text(item) : item)),
});
const doc = (...content: ContentNode[]): DocNode => ({ type: 'doc', content });

const pad = (n: number) => String(n).padStart(2, '0');
const dayOf = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** A small deterministic generator (mulberry32). */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NOW = new Date(2025, 5, 20, 15, 30);

function thesisWith(buckets: Record<string, Bucket>, daily: Record<string, number>, paragraphs: string[] = ['Uno due tre.']): Thesis {
  const thesis = newThesis({ wordGoal: 30000 }, new Date(2025, 0, 10, 9));
  thesis.chapters = [{ id: 'c1', title: 'Capitolo', content: doc(...paragraphs.map((t) => p(t))) }];
  thesis.stats = { ...thesis.stats, buckets, daily };
  return thesis;
}

describe('statistics of a generated activity history', () => {
  // 160 days before NOW: most days some hours of writing, some days idle or with a single
  // short session; the thesis grows by the words added and shrinks by those removed.
  const next = random(27);
  const buckets: Record<string, Bucket> = {};
  const daily: Record<string, number> = {};
  let total = 0;
  for (let back = 160; back >= 0; back--) {
    const date = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() - back);
    const roll = next();
    if (roll < 0.25) continue; // idle day
    const hours = roll < 0.35 ? [9] : [9, 10, 14, 21].filter(() => next() < 0.7);
    for (const hour of hours) {
      const s = roll < 0.35 ? 30 + Math.floor(next() * 40) : 300 + Math.floor(next() * 3000);
      const a = roll < 0.3 ? 0 : Math.floor(next() * 600);
      const r = Math.floor(next() * 80);
      buckets[`${dayOf(date)}T${pad(hour)}`] = { s, a, r };
      total += a - r;
    }
    if (hours.length > 0) daily[dayOf(date)] = total;
  }
  const stats = writingStats(thesisWith(buckets, daily), 'it', { now: NOW });

  // The same figures, worked out here in the plainest way.
  const entries = Object.entries(buckets);
  const sum = (pick: (b: Bucket) => number) => entries.reduce((n, [, b]) => n + pick(b), 0);
  const perDay = new Map<string, { s: number; a: number }>();
  for (const [key, b] of entries) {
    const d = perDay.get(key.slice(0, 10)) ?? { s: 0, a: 0 };
    perDay.set(key.slice(0, 10), { s: d.s + b.s, a: d.a + b.a });
  }
  const isActive = (day: string) => {
    const d = perDay.get(day);
    return d !== undefined && (d.s >= 60 || d.a > 0);
  };
  const calendar: string[] = [];
  for (let back = 170; back >= 0; back--) calendar.push(dayOf(new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() - back)));

  it('sums seconds, words added and words removed', () => {
    expect(stats.totals).toEqual({ seconds: sum((b) => b.s), added: sum((b) => b.a), removed: sum((b) => b.r) });
    expect(stats.wordsPerHour).toBe(Math.round(sum((b) => b.a) / (sum((b) => b.s) / 3600)));
  });

  it('counts active days and the longest and current streaks', () => {
    let longest = 0;
    let run = 0;
    for (const day of calendar) {
      run = isActive(day) ? run + 1 : 0;
      longest = Math.max(longest, run);
    }
    let current = 0;
    const from = isActive(calendar[calendar.length - 1]) ? calendar.length - 1 : calendar.length - 2;
    for (let i = from; i >= 0 && isActive(calendar[i]); i--) current++;
    expect(stats.activeDays).toBe(calendar.filter(isActive).length);
    expect(stats.longestStreak).toBe(longest);
    expect(stats.currentStreak).toBe(current);
  });

  it('finds the best day', () => {
    let best = { day: '', words: 0 };
    for (const day of calendar) if (isActive(day) && perDay.get(day)!.a > best.words) best = { day, words: perDay.get(day)!.a };
    expect(stats.bestDay).toEqual(best);
  });

  it('builds the timeline and projects the goal date from its last 15 days', () => {
    const first = calendar.findIndex((day) => day in daily);
    let known = 0;
    const timeline = calendar.slice(first).map((day) => ({ day, words: (known = daily[day] ?? known) }));
    expect(stats.timeline).toEqual(timeline);
    const last = timeline.slice(-15);
    const gain = (last[14].words - last[0].words) / 14;
    expect(gain).toBeGreaterThan(0);
    const missing = 30000 - stats.words;
    const date = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() + Math.ceil(missing / gain));
    expect(stats.projection).toEqual({ perDay: gain, day: dayOf(date) });
  });

  it('spreads the activity over weekdays, hours and months', () => {
    for (const [key] of entries.slice(0, 20)) {
      const [y, m, d] = key.slice(0, 10).split('-').map(Number);
      const weekday = (new Date(y, m - 1, d).getDay() + 6) % 7;
      const hour = Number(key.slice(11));
      const same = entries.filter(([k]) => {
        const [yy, mm, dd] = k.slice(0, 10).split('-').map(Number);
        return (new Date(yy, mm - 1, dd).getDay() + 6) % 7 === weekday && Number(k.slice(11)) === hour;
      });
      expect(stats.grid[weekday][hour]).toBe(same.reduce((n, [, x]) => n + x.s, 0));
    }
    expect(stats.weekdays.reduce((n, d) => n + d.seconds, 0)).toBe(sum((b) => b.s));
    expect(stats.months.map((m) => m.key)).toEqual(['2025-01', '2025-02', '2025-03', '2025-04', '2025-05', '2025-06']);
    expect(stats.months.map((m) => m.label)).toEqual(['gen 25', 'feb 25', 'mar 25', 'apr 25', 'mag 25', 'giu 25']);
    const june = entries.filter(([k]) => k.startsWith('2025-06'));
    expect(stats.months[5].added).toBe(june.reduce((n, [, b]) => n + b.a, 0));
  });
});

describe('figures from hand-made histories', () => {
  it.each([
    {
      name: 'today inactive: the current streak counts back from yesterday',
      buckets: { '2025-06-18T10': { s: 60, a: 0, r: 0 }, '2025-06-19T10': { s: 0, a: 5, r: 0 }, '2025-06-20T10': { s: 59, a: 0, r: 9 } },
      want: { activeDays: 2, currentStreak: 2, longestStreak: 2 },
    },
    {
      name: 'a gap breaks the streak',
      buckets: {
        '2025-06-16T10': { s: 900, a: 1, r: 0 },
        '2025-06-18T10': { s: 900, a: 1, r: 0 },
        '2025-06-20T10': { s: 900, a: 1, r: 0 },
      },
      want: { activeDays: 3, currentStreak: 1, longestStreak: 1 },
    },
    {
      name: 'best weekday and a two-hour window across midnight',
      // 2025-06-16 is a Monday, 2025-06-19 a Thursday.
      buckets: {
        '2025-06-16T23': { s: 1000, a: 0, r: 0 },
        '2025-06-17T00': { s: 900, a: 0, r: 0 },
        '2025-06-19T12': { s: 800, a: 0, r: 0 },
      },
      want: { bestWeekday: 0, bestWindow: 23 },
    },
  ] as Array<{ name: string; buckets: Record<string, Bucket>; want: object }>)('$name', ({ buckets, want }) => {
    expect(writingStats(thesisWith(buckets, {}), 'it', { now: NOW })).toMatchObject(want);
  });

  it.each([
    { name: 'no projection when the words are falling', daily: { '2025-06-18': 500, '2025-06-19': 400 }, want: null },
    { name: 'no projection with a single day', daily: { '2025-06-20': 500 }, want: null },
    // Thesis of 4 words; 2 days of +100: the rest of the goal takes ceil(29996 / 100) days.
    { name: 'a steady gain', daily: { '2025-06-18': 100, '2025-06-20': 300 }, want: { perDay: 100, day: '2026-04-16' } },
  ] as Array<{ name: string; daily: Record<string, number>; want: object | null }>)('$name', ({ daily, want }) => {
    expect(writingStats(thesisWith({}, daily), 'it', { now: NOW }).projection).toEqual(want);
  });
});

describe('readability', () => {
  /** The text of an Italian manual page without its roff requests and escapes. */
  function manualText(name: string): string {
    const roff = gunzipSync(readFileSync(`/usr/share/man/it/man1/${name}.1.gz`)).toString('utf8');
    return roff
      .split('\n')
      .filter((line) => !line.startsWith('.') && !line.startsWith("'"))
      .join('\n')
      .replace(/\\f(?:\[[^\]]*\]|\(..|.)/g, '')
      .replace(/\\\*\(Aq|\\\(aq/g, "'")
      .replace(/\\\((..)/g, ' ')
      .replace(/\\[-&|^e ]/g, (m) => (m === '\\-' ? '-' : m === '\\ ' ? ' ' : ''));
  }

  /** Gulpease worked out character by character. */
  function gulpease(value: string): number {
    let sentences = 0;
    let letters = 0;
    let words = 0;
    let inWord = false;
    const chars = [...value];
    for (let i = 0; i < chars.length; i++) {
      const c = chars[i];
      const isLetter = /\p{L}/u.test(c);
      const isDigit = /\p{N}/u.test(c);
      if (isLetter) letters++;
      if (inWord) inWord = isLetter || isDigit || c === "'" || c === '’' || c === '-';
      else if (isLetter || isDigit) {
        inWord = true;
        words++;
      }
      if ('.!?…'.includes(c) && !'.!?…'.includes(chars[i + 1] ?? '') && (i + 1 === chars.length || /\s/u.test(chars[i + 1]))) sentences++;
    }
    const index = 89 + (300 * Math.max(1, sentences) - 10 * letters) / Math.max(1, words);
    return Math.min(100, Math.max(0, Math.round(index)));
  }

  it.each(['intro', 'man', 'apropos', 'ldd', 'bash'])('the Gulpease index of the Italian manual of %s', (name) => {
    const value = manualText(name);
    expect(value.length).toBeGreaterThan(500);
    expect(readability(value, 'it').gulpease?.value).toBe(gulpease(value));
  });

  it.each([
    ['Il gatto dorme. Il cane corre. Io leggo.', 'it', { value: 100, band: 'molto facile' }],
    ['La metodologia interdisciplinare caratterizzante la ricerca sperimentale contemporanea.', 'it', { value: 28, band: 'difficile' }],
    ['The cat sleeps. The dog runs.', 'en', null],
  ])('%j in %s', (value, lang, want) => {
    expect(readability(value, lang).gulpease).toEqual(want);
  });

  it('counts sentences and gives the average sentence length with one decimal', () => {
    expect(readability('Uno due tre. Quattro cinque! Sei sette otto nove?', 'it')).toMatchObject({ sentences: 3, averageSentence: 3 });
    expect(readability('Uno due tre quattro cinque sei sette', 'it')).toMatchObject({ sentences: 1, averageSentence: 7 });
    expect(readability('一二三。四五！', 'zh')).toMatchObject({ sentences: 2, letters: 5 });
  });
});

describe('top words', () => {
  it('drops elided articles in Italian and French, short words and common words', () => {
    const value = "L'analisi dell'analisi e l’analisi. Questa ricerca: ricerca, questa ANALISI; c'era l'età";
    expect(topWords(value, 'it')).toEqual([
      { word: 'analisi', count: 3 },
      { word: 'ricerca', count: 2 },
      { word: "dell'analisi", count: 1 },
    ]);
    expect(topWords("l'analisi l'analisi", 'en')).toEqual([{ word: "l'analisi", count: 2 }]);
    expect(topWords('研究研究', 'zh')).toBeNull();
  });
});

describe('a translation', () => {
  const block = (id: string, value: string) => ({ ...p(value), attrs: { id } });
  const source = [block('b1', 'Uno'), block('b2', 'Due'), block('b3', 'Tre'), block('b4', 'Quattro'), block('b5', 'Cinque')];
  const translated = (node: ContentNode, value: string, manual: boolean, current = true) => ({
    nodes: [p(value)],
    hash: current ? blockHash(node) : 'old',
    manual,
    engine: manual ? 'manuale' : 'deepl',
    at: 1,
  });
  const thesis = thesisWith({}, {});
  thesis.meta.languages = { primary: 'it', secondary: ['en'] };
  thesis.chapters = [
    {
      id: 'c1',
      title: 'Capitolo',
      content: doc(...source),
      translations: {
        en: {
          title: 'Chapter',
          blocks: {
            b1: translated(source[0], 'One', false),
            b2: translated(source[1], 'Two', true),
            b3: translated(source[2], 'Three', true, false),
            b4: translated(source[3], 'Four', false, false),
          },
        },
      },
    },
  ];
  thesis.stats.byLang = { en: { buckets: { '2025-06-20T10': { s: 120, a: 3, r: 0 } }, daily: {} } };

  it('counts blocks by state and the coverage', () => {
    expect(translationFigures(thesis, 'en')).toEqual({
      blocks: 5,
      translated: 3,
      automatic: 1,
      handCorrected: 2,
      outdated: 2,
      pending: 2,
      coverage: 60,
    });
  });

  it('reads the language’s own activity and text, and no Gulpease index', () => {
    const stats = writingStats(thesis, 'en', { now: NOW });
    expect(stats.totals).toEqual({ seconds: 120, added: 3, removed: 0 });
    expect(stats.words).toBe(6); // "Chapter" and One Two Three Four Cinque
    expect(stats.readability.gulpease).toBeNull();
    expect(stats.translation?.coverage).toBe(60);
  });
});

describe('contents', () => {
  it('counts figures to check, notes, citations, sources, links and cross-references', () => {
    const thesis = thesisWith({}, {});
    thesis.images = [
      { id: 'ok', license: 'cc-by', licenseVerified: true } as Thesis['images'][number],
      { id: 'todo', license: 'unknown', licenseVerified: false } as Thesis['images'][number],
    ];
    thesis.sources = [{ id: 's1' }, { id: 's2' }, { id: 's3' }];
    const figure = (imageId: string | null) => ({ type: 'figure', attrs: { imageId, caption: '' } });
    thesis.chapters[0].content = doc(
      figure('ok'),
      figure('todo'),
      figure('gone'),
      figure(null),
      p(
        'Testo',
        { type: 'footnote', attrs: { id: 'f1' } },
        { type: 'cite', attrs: { id: 'k1', sourceId: 's1' } },
        { type: 'cite', attrs: { id: 'k2', sourceId: 's1' } },
        { type: 'cite', attrs: { id: 'k3', sourceId: 'deleted' } },
        { type: 'xref', attrs: { target: 'x' } },
        text('sito', [{ type: 'link', attrs: { href: 'https://example.org' } }]),
      ),
      { type: 'youtube', attrs: { src: 'https://youtu.be/x' } },
    );
    thesis.stats.exports = [{ at: 1, format: 'pdf', final: true }];
    expect(writingStats(thesis, 'it', { now: NOW }).contents).toEqual({
      figures: 4,
      figuresToCheck: 2,
      footnotes: 1,
      citations: 3,
      sourcesCited: 1,
      sourcesInserted: 3,
      externalLinks: 2,
      crossReferences: 1,
      exports: [{ at: 1, format: 'pdf', final: true }],
    });
  });
});
