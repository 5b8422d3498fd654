// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FLASH_MS, JUMP_DELAY_MS, jumpToTarget, loadZoom, saveZoom, StoreScheduler, withTopLevelIds } from './storing';
import { chapterSize, countWords, pageCount, plainText, wordsPerPage } from './stats';
import type { DocNode } from '../model/types';

describe('StoreScheduler', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stores 300 ms after the last change, each change restarting the wait', () => {
    const writes: number[] = [];
    const scheduler = new StoreScheduler();
    scheduler.changed(() => writes.push(1));
    vi.advanceTimersByTime(250);
    scheduler.changed(() => writes.push(2));
    vi.advanceTimersByTime(250);
    expect(writes).toEqual([]);
    vi.advanceTimersByTime(50);
    expect(writes).toEqual([2]);
    vi.advanceTimersByTime(1000);
    expect(writes).toEqual([2]);
  });

  it('stores typing without a pause at most 1 s after the first unstored change', () => {
    const writes: number[] = [];
    const scheduler = new StoreScheduler();
    // A key every 100 ms for 2.5 s: never a 300 ms pause.
    for (let key = 1; key <= 25; key++) {
      scheduler.changed(() => writes.push(key));
      vi.advanceTimersByTime(100);
    }
    expect(writes).toEqual([10, 20]);
    vi.advanceTimersByTime(300);
    expect(writes).toEqual([10, 20, 25]);
  });

  it('flush stores at once and only once', () => {
    const writes: string[] = [];
    const scheduler = new StoreScheduler();
    scheduler.flush();
    scheduler.changed(() => writes.push('a'));
    scheduler.flush();
    vi.advanceTimersByTime(1000);
    scheduler.flush();
    expect(writes).toEqual(['a']);
  });

  it('cancel drops pending edits', () => {
    const write = vi.fn();
    const scheduler = new StoreScheduler();
    scheduler.changed(write);
    scheduler.cancel();
    vi.advanceTimersByTime(1000);
    scheduler.flush();
    expect(write).not.toHaveBeenCalled();
  });
});

describe('withTopLevelIds', () => {
  it('gives ids only to top-level blocks that lack one', () => {
    let n = 0;
    const content: DocNode = {
      type: 'doc',
      content: [
        { type: 'paragraph', attrs: { id: 'keep' } },
        { type: 'heading', attrs: { level: 2 } },
        { type: 'blockquote', content: [{ type: 'paragraph' }] },
        { type: 'figure', attrs: { imageId: 'i', id: null } },
      ],
    };
    const result = withTopLevelIds(content, () => `id${++n}`)!;
    expect(result.content.map((b) => b.attrs?.id)).toEqual(['keep', 'id1', 'id2', 'id3']);
    expect(result.content[1].attrs!.level).toBe(2);
    expect(result.content[2].content![0].attrs).toBeUndefined();
    expect(content.content[1].attrs!.id).toBeUndefined();
  });

  it('answers null when nothing is missing', () => {
    expect(withTopLevelIds({ type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'a' } }] })).toBeNull();
  });
});

describe('zoom', () => {
  it.each([
    [null, 1],
    ['1.25', 1.25],
    ['abc', 1],
    ['0', 1],
    ['-2', 1],
  ])('stored %j reads as %s', (stored, zoom) => {
    expect(loadZoom({ getItem: () => stored })).toBe(zoom);
  });

  it('round-trips through local storage', () => {
    saveZoom(0.9);
    expect(localStorage.getItem('velmar.zoom')).toBe('0.9');
    expect(loadZoom()).toBe(0.9);
  });
});

describe('jumpToTarget', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('flashes the target after 80 ms for 1.6 s and clears the request', () => {
    document.body.innerHTML = '<div><p data-id="x&quot;1">a</p></div>';
    const target = document.querySelector('p')!;
    const done = vi.fn();
    jumpToTarget(document, 'x"1', done);
    vi.advanceTimersByTime(JUMP_DELAY_MS - 1);
    expect(done).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(done).toHaveBeenCalledOnce();
    expect(target.classList.contains('flash')).toBe(true);
    vi.advanceTimersByTime(FLASH_MS);
    expect(target.classList.contains('flash')).toBe(false);
  });

  it('clears the request even when the target is missing', () => {
    const done = vi.fn();
    jumpToTarget(document, 'nessuno', done);
    vi.advanceTimersByTime(JUMP_DELAY_MS);
    expect(done).toHaveBeenCalledOnce();
  });
});

describe('chapter statistics', () => {
  it.each([
    ['数据分析 data', 5],
    ["l'università è dell’ateneo", 3],
    ['mobilità-dolce 2024, ok.', 3],
    ['  ', 0],
    ['- — ...', 0],
  ])('countWords(%j) is %s', (text, words) => {
    expect(countWords(text)).toBe(words);
  });

  it('plain text: references a space, figures their caption, blocks on lines', () => {
    const content: DocNode = {
      type: 'doc',
      content: [
        {
          type: 'paragraph',
          content: [
            { type: 'text', text: 'a' },
            { type: 'footnote' },
            { type: 'text', text: 'b' },
            { type: 'hardBreak' },
            { type: 'text', text: 'c' },
          ],
        },
        { type: 'figure', attrs: { caption: 'Mappa' } },
        {
          type: 'bulletList',
          content: [
            { type: 'listItem', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'x' }] }] },
            { type: 'listItem', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'y' }] }] },
          ],
        },
      ],
    };
    expect(plainText(content)).toBe('a b\nc\nMappa\nx\ny');
  });

  it.each([
    [12, 1.5, 330],
    [11, 1.5, 393],
    [12, 2, 248],
    [40, 3, 120],
  ])('a page at %spt, spacing %s, holds %s words', (size, spacing, words) => {
    expect(wordsPerPage(size, spacing)).toBe(words);
  });

  it('estimates pages from words, figures and attachment pages', () => {
    const words = Array.from({ length: 400 }, () => 'parola').join(' ');
    const content: DocNode = {
      type: 'doc',
      content: [
        { type: 'paragraph', content: [{ type: 'text', text: words }] },
        { type: 'figure', attrs: { caption: '' } },
        { type: 'pdfPage', attrs: { page: 1 } },
        { type: 'pdfPage', attrs: { page: 2 } },
      ],
    };
    // 402 words / 330 + 1/3 figures → 2 pages, plus 2 attachment pages.
    expect(chapterSize(content, 'Due parole')).toMatchObject({ words: 402, figures: 1, pages: 4 });
    expect(
      chapterSize(
        {
          type: 'doc',
          content: [{ type: 'paragraph', content: [{ type: 'text', text: 'dieci parole in tutto per questa prova breve davvero breve' }] }],
        },
        '',
      ).pages,
    ).toBe(1);
  });

  it('shows measured pages while the word count matches, else the estimate with "~"', () => {
    const size = { words: 12345, chars: 0, pages: 38, figures: 0 };
    expect(pageCount(size, { pages: 41, words: 12345 })).toMatchObject({
      text: '41',
      measured: true,
      title: 'Pagine misurate nell’anteprima di stampa',
    });
    expect(pageCount(size, { pages: 41, words: 12000 })).toMatchObject({ text: '~38', measured: false });
    expect(pageCount({ ...size, pages: 12345 }, undefined).text).toBe('~12.345');
  });
});
