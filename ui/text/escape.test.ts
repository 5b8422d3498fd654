// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { cssString, escapeHtml } from './escape';

describe('escapeHtml', () => {
  it.each([
    ['plain text', 'Capitolo primo', 'Capitolo primo'],
    ['markup', '<b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
    ['an entity is escaped, not kept', '&amp; &', '&amp;amp; &amp;'],
    // Quotes too, so the same text can go into an attribute without closing it.
    ['double quotes', 'a" onmouseover="x', 'a&quot; onmouseover=&quot;x'],
    ['single quotes', "D'Annunzio", 'D&#39;Annunzio'],
    ['non-ASCII letters untouched', 'perché «così»', 'perché «così»'],
  ])('%s', (_name, text, html) => {
    expect(escapeHtml(text)).toBe(html);
  });

  it('keeps an attribute closed around any text', () => {
    const element = new DOMParser().parseFromString(`<a title="${escapeHtml('"><img src=x>\'')}">t</a>`, 'text/html').body;
    expect(element.querySelector('img')).toBeNull();
    expect(element.querySelector('a')!.title).toBe('"><img src=x>\'');
  });
});

describe('cssString', () => {
  it.each([
    ['plain', 'pag. ', '"pag. "'],
    ['quote and backslash', 'a"b\\c', '"a\\"b\\\\c"'],
    ['line break', 'a\nb', '"a\\A b"'],
    ['control character', 'a\u0007b', '"a b"'],
  ])('%s', (_name, text, css) => {
    expect(cssString(text)).toBe(css);
  });
});
