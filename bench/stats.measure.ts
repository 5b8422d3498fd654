// Repetitions and writing statistics: `findRepetitions` on the longest chapter of the generated
// thesis (it runs while the student types) and on a 30,000-word chapter, read from the editor's
// own document as the extension reads it; `writingStats` over five years of hourly activity.
import { getSchema } from '@tiptap/core';
import { Node as PMNode } from '@tiptap/pm/model';
import { afterAll, it } from 'vitest';
import { textBlocks } from '../ui/editor/textview';

const repetitionBlocks = (doc: Parameters<typeof textBlocks>[0]) => textBlocks(doc).map((block) => block.view);
import { contentExtensions } from '../ui/editor/schema';
import { chapterWords } from '../ui/model/content';
import { findRepetitions } from '../ui/model/repetitions';
import { dayKey, hourKey } from '../ui/model/stats';
import type { Bucket, Chapter, ContentNode } from '../ui/model/types';
import { writingStats } from '../ui/model/writingstats';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
afterAll(() => printFigures('repetitions and writing statistics (Node)', figures));

function timeRuns(runs: number, work: () => unknown): number[] {
  work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    samples.push(performance.now() - start);
  }
  return samples;
}

const schema = getSchema(contentExtensions());

function measureChapter(name: string, content: ContentNode, goal?: string) {
  const doc = PMNode.fromJSON(schema, content);
  const blocks = repetitionBlocks(doc);
  const scan = () => findRepetitions(repetitionBlocks(doc), 'it');
  figures.push({
    name,
    value: median(timeRuns(15, scan)),
    unit: 'ms',
    floor: { name: 'reading the text views only', value: median(timeRuns(15, () => repetitionBlocks(doc))) },
    goal,
  });
  void blocks;
}

it('finds repetitions in the longest chapter of the generated thesis', () => {
  const thesis = generateThesis();
  const longest = thesis.chapters.reduce((a, b) => (chapterWords(b) > chapterWords(a) ? b : a));
  measureChapter(`findRepetitions, longest chapter (${chapterWords(longest)} words, median of 15)`, longest.content, '< 30 ms');
});

it('finds repetitions in a 30,000-word chapter', () => {
  const thesis = generateThesis();
  const content: ContentNode[] = [];
  let words = 0;
  for (const chapter of thesis.chapters) {
    for (const block of chapter.content.content ?? []) {
      if (words >= 30_000) break;
      content.push(block);
      words += chapterWords({ id: '', title: '', content: { type: 'doc', content: [block] } } as Chapter);
    }
  }
  measureChapter(`findRepetitions, ${words}-word chapter (median of 15)`, { type: 'doc', content });
});

it('computes the writing statistics over five years of hourly activity', () => {
  const thesis = generateThesis();
  const now = new Date(2025, 5, 20, 18);
  const start = new Date(now.getFullYear() - 5, now.getMonth(), now.getDate());
  const buckets: Record<string, Bucket> = {};
  const daily: Record<string, number> = {};
  let total = 0;
  for (let hour = new Date(start); hour < now; hour = new Date(hour.getTime() + 3_600_000)) {
    const a = (hour.getHours() * 37 + hour.getDate()) % 400;
    buckets[hourKey(hour)] = { s: 900 + (hour.getHours() % 7) * 300, a, r: a % 50 };
    total += a - (a % 50);
    daily[dayKey(hour)] = total;
  }
  thesis.createdAt = start.getTime();
  thesis.stats = { ...thesis.stats, buckets, daily };
  figures.push({
    name: `writingStats, ${Object.keys(buckets).length} hourly buckets and the 300-page thesis (median of 10)`,
    value: median(timeRuns(10, () => writingStats(thesis, thesis.meta.languages.primary, { now }))),
    unit: 'ms',
    floor: { name: 'Object.entries of the buckets', value: median(timeRuns(10, () => Object.entries(buckets).length)) },
    goal: '< 100 ms',
  });
});
