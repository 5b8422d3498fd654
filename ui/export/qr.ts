// QR codes for the links of a thesis: which addresses get a code and number, and how a
// code is drawn as SVG.

import qrcode from 'qrcode-generator';
import { escapeHtml } from '../text/escape';
import type { Chapter, ContentNode, Mark } from '../model/types';

export interface QrEntry {
  number: number;
  url: string;
  label: string;
}

/** Addresses in the order they are first met, and their entries by address. */
export interface QrList {
  entries: QrEntry[];
  byUrl: ReadonlyMap<string, QrEntry>;
}

export const emptyQrList: QrList = { entries: [], byUrl: new Map() };

/** The normalised form of an http(s) address, or null for anything else. */
export function normaliseUrl(address: unknown): string | null {
  if (typeof address !== 'string' || address.trim() === '') return null;
  try {
    const url = new URL(address.trim());
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
    return url.href;
  } catch {
    return null;
  }
}

export function linkOf(node: ContentNode): string | null {
  const mark = node.marks?.find((m: Mark) => m.type === 'link');
  const href = mark?.attrs?.href;
  return typeof href === 'string' ? href : null;
}

/**
 * Runs of adjacent text nodes carrying the same link, among the children of one node.
 * Answers, for each run, its first and last child index, its address and its text.
 */
export function linkRuns(children: readonly ContentNode[]): Array<{ start: number; end: number; href: string; text: string }> {
  const runs: Array<{ start: number; end: number; href: string; text: string }> = [];
  let i = 0;
  while (i < children.length) {
    const node = children[i];
    const href = node.type === 'text' ? linkOf(node) : null;
    if (!href) {
      i++;
      continue;
    }
    let end = i;
    let text = node.text ?? '';
    while (end + 1 < children.length && children[end + 1].type === 'text' && linkOf(children[end + 1]) === href) {
      end++;
      text += children[end].text ?? '';
    }
    runs.push({ start: i, end, href, text });
    i = end + 1;
  }
  return runs;
}

const labelLength = 80;

/** The QR list of the chapters: every http(s) link and video, numbered by first occurrence. */
export function collectQrCodes(chapters: readonly Chapter[], videoLabel: string): QrList {
  const entries: QrEntry[] = [];
  const byUrl = new Map<string, QrEntry>();
  const add = (address: string, label: string) => {
    const url = normaliseUrl(address);
    if (!url || byUrl.has(url)) return;
    const entry = { number: entries.length + 1, url, label };
    entries.push(entry);
    byUrl.set(url, entry);
  };
  const visit = (node: ContentNode) => {
    if (node.type === 'youtube') {
      if (typeof node.attrs?.src === 'string') add(node.attrs.src, videoLabel);
      return;
    }
    const children = node.content;
    if (!children) return;
    const runs = linkRuns(children);
    let r = 0;
    for (let i = 0; i < children.length; i++) {
      if (r < runs.length && runs[r].start === i) {
        add(runs[r].href, Array.from(runs[r].text.trim()).slice(0, labelLength).join(''));
        i = runs[r].end;
        r++;
        continue;
      }
      visit(children[i]);
    }
  };
  for (const chapter of chapters) {
    if (chapter.appendix) continue;
    visit(chapter.content);
  }
  return { entries, byUrl };
}

/** "example.org/path?q", cut to `max` characters with "…". */
export function shortUrl(address: string, max: number): string {
  let text = address;
  try {
    const url = new URL(address);
    text = url.host.replace(/^www\./, '') + (url.pathname === '/' ? '' : url.pathname) + url.search;
  } catch {
    // Not an address: shown as it is.
  }
  const chars = Array.from(text);
  return chars.length > max ? `${chars.slice(0, max - 1).join('')}…` : text;
}

export interface QrDrawOptions {
  color?: string;
  background?: string | null;
}

const quiet = 2;
const f = (n: number) => String(Math.round(n * 1000) / 1000);

/**
 * An address as a QR code (error correction Q, byte mode) drawn as SVG: rounded modules,
 * rounded finder patterns, a quiet zone of two modules.
 */
export function qrSvg(address: string, options: QrDrawOptions = {}): string {
  const code = qrcode(0, 'Q');
  code.addData(address, 'Byte');
  code.make();
  const count = code.getModuleCount();
  const size = count + 2 * quiet;
  const color = options.color ?? 'currentColor';
  const inFinder = (row: number, col: number) => (row < 7 && col < 7) || (row < 7 && col >= count - 7) || (row >= count - 7 && col < 7);
  const parts: string[] = [];
  if (options.background) parts.push(`<rect width="${size}" height="${size}" rx="1.8" fill="${escapeHtml(options.background)}"/>`);
  const modules: string[] = [];
  for (let row = 0; row < count; row++) {
    for (let col = 0; col < count; col++) {
      if (!code.isDark(row, col) || inFinder(row, col)) continue;
      modules.push(`<rect x="${col + quiet}" y="${row + quiet}" width="1" height="1" rx="0.28"/>`);
    }
  }
  parts.push(`<g fill="${escapeHtml(color)}">${modules.join('')}</g>`);
  for (const [row, col] of [
    [0, 0],
    [0, count - 7],
    [count - 7, 0],
  ]) {
    const x = col + quiet;
    const y = row + quiet;
    parts.push(
      `<rect x="${f(x + 0.5)}" y="${f(y + 0.5)}" width="6" height="6" rx="1.6" fill="none" stroke="${escapeHtml(color)}" stroke-width="1"/>`,
      `<rect x="${x + 2}" y="${y + 2}" width="3" height="3" rx="0.9" fill="${escapeHtml(color)}"/>`,
    );
  }
  return `<svg class="gx-qr-svg" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" role="img" aria-label="Codice QR">${parts.join('')}</svg>`;
}

/** The modules of a code, for checks: true where dark. */
export function qrMatrix(address: string): boolean[][] {
  const code = qrcode(0, 'Q');
  code.addData(address, 'Byte');
  code.make();
  const count = code.getModuleCount();
  return Array.from({ length: count }, (_, row) => Array.from({ length: count }, (_, col) => code.isDark(row, col)));
}
