// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { buildExportContext } from '../context';
import { buildExportView } from '../exportview';
import { buildDocumentHtml } from '../html';
import { sampleThesis } from '../testing/sample';
import { PageCache } from './pagecache';
import { splitUnits, textHash } from './units';
import { withPageRefCounter } from './unitpaginate';

function bodyOf(thesis = sampleThesis(), options = {}) {
  const view = buildExportView(thesis, null, 'print');
  const ctx = buildExportContext(view, 'print', {
    bibliography: (v) => v.sources.map((source) => ({ sourceId: source.id, runs: [{ text: String(source.title) }] })),
  });
  return buildDocumentHtml(ctx, options);
}

describe('cutting the document where pages must begin', () => {
  it.each([
    ['the whole thesis', {}, ['', 'chIntro001', 'chapter002', 'chapter003', '']],
    ['chapters only', { front: false, back: false }, ['chIntro001', 'chapter002', 'chapter003']],
  ])('%s: front matter, each chapter and each closing part, nothing lost', (_name, options, chapterIds) => {
    const thesis = sampleThesis({ meta: { acknowledgementsPosition: 'end' } });
    const body = bodyOf(thesis, options);
    const units = splitUnits(body);
    expect(units.map((unit) => unit.chapterId)).toEqual(chapterIds);
    const template = document.createElement('template');
    template.innerHTML = body;
    // Re-serialised by the same parser: the units joined are the document.
    expect(units.map((unit) => unit.html).join('')).toBe(template.innerHTML);
    if (chapterIds[0] === '') {
      expect(units[0].html).toContain('gx-title-page');
      expect(units[0].html).toContain('gx-toc');
      expect(units.at(-1)!.html).toContain('gx-ack-end');
    }
  });

  it('keeps a chapter’s key unchanged by edits elsewhere and changed by its own', () => {
    const thesis = sampleThesis();
    const before = splitUnits(bodyOf(thesis)).map((unit) => textHash(unit.html));
    thesis.chapters[2].content.content!.push({ type: 'paragraph', content: [{ type: 'text', text: 'Una riga in più.' }] });
    const after = splitUnits(bodyOf(thesis)).map((unit) => textHash(unit.html));
    // Front matter, three chapters, closing acknowledgements: only the edited chapter changes.
    expect(after.map((hash, i) => hash === before[i])).toEqual([true, true, true, false, true]);
  });
});

it('gives page references a counter the final pass sets, and none to an unknown target', () => {
  const css = withPageRefCounter(
    '.gx-toc-page::after { content: target-counter(attr(data-href), page); }\n.gx-xref-page::after { content: ", p. " target-counter( attr(data-href) , page); }',
  );
  expect(css).not.toContain('target-counter');
  expect(css.match(/counter\(gx-page-ref\)/g)).toHaveLength(2);
  expect(css).toContain('[data-page-unknown]::after { content: none; }');
});

describe('the page cache', () => {
  const page = (n: number) => 'x'.repeat(n);

  it('drops the least recently used units once over its budget', () => {
    const cache = new PageCache(100);
    cache.set('a', [page(40)]);
    cache.set('b', [page(40)]);
    cache.get('a');
    cache.set('c', [page(30)]);
    expect([cache.get('a'), cache.get('b'), cache.get('c')].map(Boolean)).toEqual([true, false, true]);
    expect(cache.size).toBe(70);
  });

  it('keeps no unit larger than the whole budget, and replaces a unit stored again', () => {
    const cache = new PageCache(100);
    cache.set('a', [page(60), page(60)]);
    expect(cache.get('a')).toBeUndefined();
    cache.set('b', [page(50)]);
    cache.markChecked('b', '3|4');
    cache.set('b', [page(20)]);
    expect(cache.get('b')).toEqual({ pages: [page(20)], size: 20 });
    expect(cache.size).toBe(20);
  });
});
