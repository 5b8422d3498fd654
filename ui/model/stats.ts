// Writing statistics: hourly buckets and daily totals keyed by local time.

import type { Bucket, LangStats, Stats } from './types';

const pad = (n: number) => String(n).padStart(2, '0');

/** Local date key: 2025-03-14. */
export function dayKey(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Local hour key: 2025-03-14T09. */
export function hourKey(date: Date): string {
  return `${dayKey(date)}T${pad(date.getHours())}`;
}

export interface Activity {
  s?: number;
  a?: number;
  r?: number;
}

/** Adds increments to the bucket of the hour of `now`. */
export function addToBuckets(buckets: Record<string, Bucket>, now: Date, add: Activity): Record<string, Bucket> {
  const key = hourKey(now);
  const old = buckets[key] ?? { s: 0, a: 0, r: 0 };
  return { ...buckets, [key]: { s: old.s + (add.s ?? 0), a: old.a + (add.a ?? 0), r: old.r + (add.r ?? 0) } };
}

/** Statistics after a change of `delta` words leaving the thesis at `total` words. */
export function recordWordChange(stats: Stats, delta: number, total: number, now: Date): Stats {
  if (delta === 0) return stats;
  return {
    ...stats,
    buckets: addToBuckets(stats.buckets, now, delta > 0 ? { a: delta } : { r: -delta }),
    daily: { ...stats.daily, [dayKey(now)]: total },
  };
}

/** Statistics after `seconds` of active writing; stores today's total when it has none. */
export function recordActive(stats: Stats, seconds: number, total: () => number, now: Date): Stats {
  const day = dayKey(now);
  return {
    ...stats,
    buckets: addToBuckets(stats.buckets, now, { s: seconds }),
    daily: day in stats.daily ? stats.daily : { ...stats.daily, [day]: total() },
  };
}

/** Statistics after activity in a secondary language, with an optional daily total. */
export function recordLanguage(stats: Stats, lang: string, add: Activity, dailyTotal: number | undefined, now: Date): Stats {
  const old: LangStats = stats.byLang?.[lang] ?? { buckets: {}, daily: {} };
  const next: LangStats = {
    ...old,
    buckets: addToBuckets(old.buckets ?? {}, now, add),
    daily: dailyTotal === undefined ? (old.daily ?? {}) : { ...old.daily, [dayKey(now)]: dailyTotal },
  };
  return { ...stats, byLang: { ...stats.byLang, [lang]: next } };
}
