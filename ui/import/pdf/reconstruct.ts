// Paragraphs and headings rebuilt from the positioned text of PDF pages. A PDF knows only
// where each run of glyphs sits; lines, words, columns, paragraphs and headings are guessed
// from positions and sizes, and what repeats on every page (running heads, page numbers)
// is dropped.

import { stripSectionNumber } from '../chapters';
import type { ContentNode } from '../../model/types';

/** One positioned text run, as pdf.js reports it. */
export interface TextRun {
  str: string;
  /** [a, b, c, d, e, f]: the run's transform; e, f its origin, d its vertical scale. */
  transform: number[];
  width: number;
}

export interface PageText {
  width: number;
  height: number;
  items: TextRun[];
}

export interface TextLine {
  text: string;
  /** Distance of the baseline from the page top, rounded to an even number of points. */
  top: number;
  /** The same distance unrounded (the mean of the line's runs), for measuring line gaps. */
  y: number;
  x: number;
  size: number;
  page: number;
  /** Ends with a letter followed by a hyphen. */
  hyphen: boolean;
}

export interface Reconstructed {
  blocks: ContentNode[];
  /** Characters of all lines kept after dropping running heads and page numbers. */
  chars: number;
}

function median(values: number[]): number | null {
  if (values.length === 0) return null;
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** The value a quarter of the way up the sorted values. */
function lowerQuartile(values: number[]): number | null {
  if (values.length === 0) return null;
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 4)];
}

const runSize = (run: TextRun) => Math.abs(run.transform[3]) || 10;
const runX = (run: TextRun) => run.transform[4];

/**
 * The x of a gutter between two columns, or null. A gutter is an empty vertical strip in the
 * middle part of the page that many lines end just before and many lines start just after.
 * The two columns' baselines need not match, so lines are counted on each side on their own.
 */
export function findGutter(rows: TextRun[][], pageWidth: number): number | null {
  if (rows.length < 6 || pageWidth <= 0) return null;
  const step = 2;
  const reach = 40;
  const from = Math.floor((pageWidth * 0.3) / step);
  const to = Math.ceil((pageWidth * 0.7) / step);
  const size = to - from + 1;
  const covered = new Uint16Array(size);
  const ending = new Uint16Array(size);
  const starting = new Uint16Array(size);
  for (const row of rows) {
    const cover = new Uint8Array(size);
    const end = new Uint8Array(size);
    const start = new Uint8Array(size);
    for (const run of row) {
      if (!run.str.trim()) continue;
      const a = runX(run);
      const b = a + Math.max(run.width, 0);
      for (let i = 0; i < size; i++) {
        const x = (i + from) * step;
        if (x >= a - 1 && x <= b + 1) cover[i] = 1;
        if (b <= x && b > x - reach) end[i] = 1;
        if (a >= x && a < x + reach) start[i] = 1;
      }
    }
    for (let i = 0; i < size; i++) {
      covered[i] += cover[i];
      ending[i] += end[i];
      starting[i] += start[i];
    }
  }
  const needed = Math.max(4, rows.length * 0.25);
  let best = -1;
  let bestScore = 0;
  for (let i = 0; i < size; i++) {
    // A strip crossed by a few full-width lines (a title, a running head) still counts.
    if (covered[i] > rows.length * 0.1 || ending[i] < needed || starting[i] < needed) continue;
    const score = Math.min(ending[i], starting[i]) - covered[i] * 4;
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (best < 0) return null;
  // The middle of the empty strip around the best bin.
  let lo = best;
  let hi = best;
  while (lo > 0 && covered[lo - 1] <= covered[best]) lo--;
  while (hi < size - 1 && covered[hi + 1] <= covered[best]) hi++;
  return ((lo + hi) / 2 + from) * step;
}

/** "T I T O L O": a run that is single letters spaced out, which pdf.js hands over as one. */
const spacedOutRun = /^(?:\p{L}\s){3,}\p{L}$/u;

/** Spacing accents that old TeX fonts draw as a glyph of their own before the letter. */
const looseAccents: Record<string, string> = { '`': '\u0300', '´': '\u0301', '¨': '\u0308' };

function attachAccents(text: string): string {
  return text.replace(/([`´¨])\s?(\p{L})/gu, (_, accent: string, letter: string) => (letter + looseAccents[accent]).normalize('NFC'));
}

/** Joins the runs of one line into text with the word-gap rules. */
export function joinRuns(runs: TextRun[], size: number): string {
  const sorted = runs
    .map((run) => (spacedOutRun.test(run.str) ? { ...run, str: run.str.replace(/\s/g, '') } : run))
    .sort((a, b) => runX(a) - runX(b));
  const short = sorted.filter((run) => run.str.length <= 1).length;
  const spaced = sorted.length >= 5 && short / sorted.length > 0.6;
  const measured = spaced ? sorted.filter((run) => run.str.trim()) : sorted;
  const gaps: number[] = [];
  for (let i = 1; i < measured.length; i++) {
    const gap = runX(measured[i]) - (runX(measured[i - 1]) + measured[i - 1].width);
    if (gap > 0) gaps.push(gap);
  }
  const threshold = spaced ? Math.max(0.2 * size, 1.8 * (median(gaps) ?? 0)) : 0.2 * size;
  let text = '';
  let prev: TextRun | null = null;
  for (const run of sorted) {
    if (spaced && !run.str.trim()) continue;
    if (prev) {
      const gap = runX(run) - (runX(prev) + prev.width);
      if (gap > threshold && !/\s$/.test(text) && !/^\s/.test(run.str)) text += ' ';
    }
    text += run.str;
    prev = run;
  }
  return attachAccents(text.replace(/\s+/g, ' ').trim());
}

/** The lines of one page, columns read one after the other. */
export function pageLines(page: PageText, pageNumber: number): TextLine[] {
  const byTop = new Map<number, TextRun[]>();
  for (const run of page.items) {
    if (typeof run.str !== 'string' || !run.transform) continue;
    const top = Math.round((page.height - run.transform[5]) / 2) * 2;
    const row = byTop.get(top);
    if (row) row.push(run);
    else byTop.set(top, [run]);
  }
  const tops = [...byTop.keys()].sort((a, b) => a - b);
  const rows = tops.map((top) => byTop.get(top)!);
  const gutter = findGutter(rows, page.width);

  const make = (runs: TextRun[], top: number): TextLine | null => {
    const size = runs.reduce((max, run) => Math.max(max, runSize(run)), 0) || 10;
    const text = joinRuns(runs, size);
    if (!text) return null;
    const x = Math.min(...runs.filter((run) => run.str.trim()).map(runX));
    const y = page.height - runs.reduce((sum, run) => sum + run.transform[5], 0) / runs.length;
    return { text, top, y, x: Number.isFinite(x) ? x : runX(runs[0]), size, page: pageNumber, hyphen: /\p{L}-$/u.test(text) };
  };

  const lines: TextLine[] = [];
  let left: TextLine[] = [];
  let right: TextLine[] = [];
  const flush = () => {
    lines.push(...left, ...right);
    left = [];
    right = [];
  };
  tops.forEach((top, i) => {
    const runs = rows[i];
    const crosses = gutter === null || runs.some((run) => run.str.trim() && runX(run) < gutter - 1 && runX(run) + run.width > gutter + 1);
    if (crosses) {
      flush();
      const line = make(runs, top);
      if (line) lines.push(line);
      return;
    }
    const l = make(
      runs.filter((run) => runX(run) < gutter),
      top,
    );
    const r = make(
      runs.filter((run) => runX(run) >= gutter),
      top,
    );
    if (l) left.push(l);
    if (r) right.push(r);
  });
  flush();
  return lines;
}

const pageNumberText = /^(?:\d{1,4}|[ivxlcdm]{1,6}|[-–—]\s*\d+\s*[-–—]|\d+\s*\/\s*\d+)$/i;

/**
 * Drops running heads and footers (repeated in the outer tenth of pages) and page numbers
 * (in the outer eighth), and note marks standing on a line of their own. Generous margins put
 * heads and numbers further in than a tenth of the page, so the outermost line at either end of
 * each page count as outer too.
 */
export function dropPageFurniture(lines: TextLine[], pages: PageText[], firstPage: number): TextLine[] {
  const heightOf = (line: TextLine) => pages[line.page - firstPage]?.height || 1;
  const outermost = new Set<TextLine>();
  const byPage = new Map<number, TextLine[]>();
  for (const line of lines) byPage.set(line.page, [...(byPage.get(line.page) ?? []), line]);
  for (const list of byPage.values()) {
    const sorted = list.slice().sort((a, b) => a.top - b.top);
    for (const line of [sorted[0], sorted[sorted.length - 1]]) outermost.add(line);
  }
  const inBand = (line: TextLine, fraction: number) => {
    const h = heightOf(line);
    return outermost.has(line) || line.top < h * fraction || line.top > h * (1 - fraction);
  };
  const key = (line: TextLine) => line.text.replace(/\d/g, '#').toLowerCase();
  const pagesOf = new Map<string, Set<number>>();
  for (const line of lines) {
    if (!inBand(line, 0.1)) continue;
    const set = pagesOf.get(key(line)) ?? new Set<number>();
    set.add(line.page);
    pagesOf.set(key(line), set);
  }
  const read = pages.length;
  const needed = Math.max(2, read / 2);
  const body = median(lines.map((line) => line.size)) ?? 10;
  return lines.filter((line) => {
    if (read >= 3 && inBand(line, 0.1) && (pagesOf.get(key(line))?.size ?? 0) >= needed) return false;
    if (inBand(line, 0.12) && pageNumberText.test(line.text)) return false;
    if (/^\d{1,3}$/.test(line.text) && line.size < 0.85 * body) return false;
    return true;
  });
}

const sentenceEnd = /[.!?:»"”]$/;

function joinLine(text: string, prev: TextLine, line: TextLine): string {
  if (prev.hyphen && /^\p{Ll}/u.test(line.text)) return text.slice(0, -1) + line.text;
  return `${text} ${line.text}`;
}

/** Groups lines into paragraphs and headings. */
export function linesToBlocks(lines: TextLine[]): ContentNode[] {
  const body = median(lines.map((line) => line.size)) ?? 10;
  const gaps: number[] = [];
  for (let i = 1; i < lines.length; i++) {
    if (lines[i].page !== lines[i - 1].page) continue;
    const gap = lines[i].y - lines[i - 1].y;
    if (gap > 0.5) gaps.push(gap);
  }
  // Short paragraphs make paragraph gaps as frequent as line gaps, which puts the median
  // between the two; the lower quartile stays on the line gap.
  const normalGap = lowerQuartile(gaps) ?? 1.3 * body;
  const margin = median(lines.map((line) => line.x)) ?? 0;

  const blocks: ContentNode[] = [];
  let text = '';
  let size = 0;
  const finish = () => {
    if (!text) return;
    if (size >= 1.18 * body && text.length < 160 && !/[.;:,]$/.test(text)) {
      // The thesis numbers its sections itself.
      const title = stripSectionNumber(text) || text;
      blocks.push({ type: 'heading', attrs: { level: size >= 1.45 * body ? 2 : 3 }, content: [{ type: 'text', text: title }] });
    } else {
      blocks.push({ type: 'paragraph', content: [{ type: 'text', text }] });
    }
    text = '';
  };

  lines.forEach((line, i) => {
    const prev = i > 0 ? lines[i - 1] : null;
    let fresh = !prev;
    if (prev) {
      const samePage = prev.page === line.page;
      const ended = sentenceEnd.test(prev.text);
      if (Math.abs(line.size - prev.size) > 0.15 * body) fresh = true;
      else if (samePage && line.y - prev.y > 1.45 * normalGap) fresh = true;
      else if (line.x - margin > 1.2 * body && ended) fresh = true;
      else if (samePage && prev.text.length < 45 && (ended || prev.text.endsWith(')'))) fresh = true;
      else if (!samePage && ended && /^[\p{Lu}\d«"“‘']/u.test(line.text)) fresh = true;
    }
    if (fresh) {
      finish();
      text = line.text;
      size = line.size;
    } else text = joinLine(text, prev!, line);
  });
  finish();
  return blocks;
}

/** Rebuilds the text of consecutive pages, the first being page `firstPage`. */
export function reconstructPages(pages: PageText[], firstPage = 1): Reconstructed {
  const lines = dropPageFurniture(
    pages.flatMap((page, i) => pageLines(page, firstPage + i)),
    pages,
    firstPage,
  );
  return { blocks: linesToBlocks(lines), chars: lines.reduce((sum, line) => sum + line.text.length, 0) };
}
