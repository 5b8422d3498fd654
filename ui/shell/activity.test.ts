// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { newThesis } from '../model/thesis';
import type { Bucket } from '../model/types';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { installActivityTracking } from './startup';

const store = () => useThesis.getState();
const seconds = (buckets: Record<string, Bucket> | undefined) => Object.values(buckets ?? {}).reduce((n, b) => n + b.s, 0);

let focused = true;
let uninstall: () => void;

/** Key presses every second for `ms`, then the clock runs on for `idleMs` without any. */
function typeFor(ms: number, idleMs = 0) {
  for (let t = 0; t < ms; t += 1000) {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    vi.advanceTimersByTime(1000);
  }
  vi.advanceTimersByTime(idleMs);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 2, 14, 9, 0, 7));
  focused = true;
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  const thesis = newThesis({ languages: { primary: 'it', secondary: ['en'] } });
  store().load(thesis, null);
  uninstall = installActivityTracking();
});

afterEach(() => {
  uninstall();
  useThesis.setState(initialThesisState);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('active writing time', () => {
  it('counts a minute of typing and 61 idle seconds as 60 to 75 seconds', () => {
    typeFor(60_000, 61_000);
    const recorded = seconds(store().project!.stats.buckets);
    expect(recorded).toBeGreaterThanOrEqual(60);
    expect(recorded).toBeLessThanOrEqual(75);
    vi.advanceTimersByTime(120_000);
    expect(seconds(store().project!.stats.buckets)).toBe(recorded);
  });

  it('counts a pause to think when typing resumes within the minute', () => {
    typeFor(30_000, 40_000);
    typeFor(15_000, 61_000);
    // Samples at 15 and 30 s while typing, 45 and 60 s held during the pause and counted by the
    // key at 70 s, 75 and 90 s while typing again; those of the last pause are dropped.
    expect(seconds(store().project!.stats.buckets)).toBe(90);
  });

  it('counts nothing while the window has no focus, and nothing for a frozen thesis', () => {
    focused = false;
    typeFor(30_000);
    expect(seconds(store().project!.stats.buckets)).toBe(0);
    focused = true;
    store().freeze({ at: Date.now(), salt: 's', pinHash: 'h' });
    const before = seconds(store().project!.stats.buckets);
    typeFor(30_000);
    expect(seconds(store().project!.stats.buckets)).toBe(before);
  });

  it('counts the time for the translation being viewed in that language', () => {
    store().setViewLang('en');
    typeFor(30_000);
    expect(seconds(store().project!.stats.byLang.en?.buckets)).toBe(30);
    expect(seconds(store().project!.stats.buckets)).toBe(0);
  });
});
