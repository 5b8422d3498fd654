// The sidebar foot's goal and deadline figures.

/** Words as a share of the goal, rounded, at most 100; null without a goal. */
export function goalPercent(words: number, goal: number | null | undefined): number | null {
  if (!goal || goal <= 0) return null;
  return Math.min(100, Math.round((words / goal) * 100));
}

/** Whole days from today to the deadline (a local date "YYYY-MM-DD"), rounded up. */
export function daysToDeadline(deadline: string | null | undefined, today: Date): number | null {
  if (!deadline) return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(deadline);
  if (!match) return null;
  const end = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  const start = new Date(today.getFullYear(), today.getMonth(), today.getDate());
  // Both are local midnights, so the difference is whole days give or take a daylight-saving hour.
  return Math.round((end.getTime() - start.getTime()) / 86_400_000) + 0;
}

export interface DeadlineNotice {
  text: string;
  values?: Record<string, number>;
  near: boolean;
}

export function deadlineNotice(days: number | null): DeadlineNotice | null {
  if (days === null) return null;
  if (days < 0) return { text: 'Scadenza passata', near: true };
  if (days === 0) return { text: 'Consegna oggi', near: true };
  return { text: '{n} giorno alla consegna|{n} giorni alla consegna', values: { n: days }, near: days <= 14 };
}
