// Reading printed pages back with poppler, for the tests that check typeset PDFs.
import { execFileSync } from 'node:child_process';

export const run = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: 'utf8' });

export const pageCount = (path: string) => Number(/Pages:\s+(\d+)/.exec(run('pdfinfo', [path]))?.[1]);

/** The page size in points, as pdfinfo reads it. */
export function pageSize(path: string): [number, number] {
  const match = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(run('pdfinfo', [path]))!;
  return [Number(match[1]), Number(match[2])];
}

export const pageText = (path: string, page: number) => run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), path, '-']);

/** Text with its white space removed: printers space letter-spaced capitals apart. */
export const squeezed = (text: string) => text.replace(/\s+/g, '');

/** The first page whose text contains `needle`, white space aside (1-based), or 0. */
export function findPage(path: string, pages: number, needle: string, from = 1): number {
  for (let i = from; i <= pages; i++) if (squeezed(pageText(path, i)).includes(squeezed(needle))) return i;
  return 0;
}

/** The words of the top line of a page, with their left edges. */
export function topLineWords(path: string, page: number): { x: number; text: string }[] {
  const xml = run('pdftotext', ['-bbox', '-f', String(page), '-l', String(page), path, '-']);
  const all = [...xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)<\/word>/g)].map((m) => ({
    x: Number(m[1]),
    y: Number(m[2]),
    text: m[3],
  }));
  const top = Math.min(...all.map((w) => w.y));
  return all.filter((w) => w.y - top < 3).map(({ x, text }) => ({ x, text }));
}

/** pdffonts lines, one per font, after the heading. */
export const fontLines = (path: string) => run('pdffonts', [path]).trim().split('\n').slice(2).filter(Boolean);

/** A font line that says the font is embedded. */
export const embeddedFont = /\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$/;

/**
 * The sample thesis's running heads on the first two pages after `from` that show both the
 * title ("… lenta") and a chapter: where each starts, and whether the page is a left-hand one.
 */
export function sampleRunningHeads(
  path: string,
  pages: number,
  from: number,
): { page: number; left: boolean; titleX: number; chapterX: number }[] {
  const heads = [];
  for (let page = from; page <= pages && heads.length < 2; page++) {
    const words = topLineWords(path, page);
    const title = words.find((w) => w.text === 'lenta');
    const chapter = words.find((w) => w.text === 'Stato' || w.text === 'Risultati' || w.text === 'Introduzione');
    if (title && chapter) heads.push({ page, left: page % 2 === 0, titleX: title.x, chapterX: chapter.x });
  }
  return heads;
}
