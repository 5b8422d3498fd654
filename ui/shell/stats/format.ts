// Numbers, durations, dates and the insight sentences of the statistics, in the interface language.

import type { GulpeaseBand, WritingStats } from '../../model/writingstats';
import { dateLocale, markText, t } from '../../text/i18n';

export function formatNumber(n: number, digits = 0): string {
  return new Intl.NumberFormat(dateLocale(), { maximumFractionDigits: digits }).format(n);
}

/** "3 h 20 min", "20 min" under an hour, whole hours from 100 hours on. */
export function formatDuration(seconds: number): string {
  const minutes = Math.round(seconds / 60);
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (h >= 100) return t('{h} h', { h: formatNumber(Math.round(seconds / 3600)) });
  return h > 0 ? t('{h} h {m} min', { h: formatNumber(h), m }) : t('{m} min', { m });
}

/** "dic 2025". */
export function formatMonth(date: Date): string {
  return new Intl.DateTimeFormat(dateLocale(), { month: 'short', year: 'numeric' }).format(date);
}

/** A local day key ("2025-03-14") as a date. */
export function dateOfDay(key: string): Date {
  const [y, m, d] = key.split('-').map(Number);
  return new Date(y, m - 1, d);
}

export function formatDay(key: string, style: 'long' | 'short' = 'long'): string {
  const options: Intl.DateTimeFormatOptions =
    style === 'long' ? { day: 'numeric', month: 'long', year: 'numeric' } : { day: 'numeric', month: 'short' };
  return new Intl.DateTimeFormat(dateLocale(), options).format(dateOfDay(key));
}

export function formatDate(time: number): string {
  return new Intl.DateTimeFormat(dateLocale(), { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(time));
}

/** Weekday names, Monday first. 2024-01-01 was a Monday. */
export function weekdayNames(style: 'long' | 'short' = 'long'): string[] {
  const format = new Intl.DateTimeFormat(dateLocale(), { weekday: style });
  return Array.from({ length: 7 }, (_, i) => format.format(new Date(2024, 0, 1 + i)));
}

export const gulpeaseBands: Record<GulpeaseBand, string> = {
  'molto facile': markText('molto facile'),
  facile: markText('facile'),
  impegnativo: markText('impegnativo, adatto a un testo universitario'),
  difficile: markText('difficile: frasi lunghe e parole complesse'),
};

const hourText = (h: number) => `${String(h % 24).padStart(2, '0')}:00`;

/** The sentences that tell the figures in words; only those that have data. */
export function insights(stats: WritingStats): string[] {
  const out: string[] = [];
  if (stats.bestWeekday !== null && stats.bestWindow !== null) {
    out.push(
      t('Scrivi di più il {day}, soprattutto tra le {from} e le {to}.', {
        day: weekdayNames()[stats.bestWeekday],
        from: hourText(stats.bestWindow),
        to: hourText(stats.bestWindow + 2),
      }),
    );
  }
  if (stats.wordsPerHour > 0) {
    out.push(t('Il tuo ritmo medio è di {n} parole per ora di scrittura effettiva.', { n: formatNumber(stats.wordsPerHour) }));
  }
  if (stats.bestDay) {
    out.push(
      t('Il giorno più produttivo è stato il {date}, con {n} parole scritte.', {
        date: formatDay(stats.bestDay.day),
        n: formatNumber(stats.bestDay.words),
      }),
    );
  }
  if (stats.longestStreak > 0) {
    out.push(
      t('La serie più lunga di giorni consecutivi di scrittura è di {n} giorni; quella in corso è di {c}.', {
        n: formatNumber(stats.longestStreak),
        c: formatNumber(stats.currentStreak),
      }),
    );
  }
  if (stats.projection) {
    out.push(
      t('Al ritmo degli ultimi giorni ({n} parole al giorno) raggiungerai l’obiettivo intorno al {date}.', {
        n: formatNumber(Math.round(stats.projection.perDay)),
        date: formatDay(stats.projection.day),
      }),
    );
  }
  return out;
}
