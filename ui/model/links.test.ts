import { describe, expect, it } from 'vitest';
import { isAllowedHref } from './links';
import { normalizeThesis } from './thesis';
import type { ContentNode } from './types';

/** A stored thesis with one chapter whose paragraph holds one linked word, and its translation. */
function storedWithLink(href: unknown): Record<string, unknown> {
  const linked = (word: string): ContentNode => ({
    type: 'text',
    text: word,
    marks: [{ type: 'bold' }, { type: 'link', attrs: { href, target: '_blank', rel: 'noopener noreferrer', class: null, title: null } }],
  });
  return {
    format: 'velmar',
    chapters: [
      {
        id: 'c1',
        title: 'Capitolo',
        content: {
          type: 'doc',
          content: [{ type: 'paragraph', attrs: { id: 'b1' }, content: [{ type: 'text', text: 'Vedi ' }, linked('qui')] }],
        },
        translations: {
          en: {
            blocks: { b1: { nodes: [{ type: 'paragraph', content: [linked('here')] }], hash: 'h', manual: false, engine: 'x', at: 1 } },
          },
        },
      },
    ],
  };
}

const linkOf = (node: ContentNode | undefined) => node?.marks?.find((mark) => mark.type === 'link');

describe('link addresses at load', () => {
  it.each([
    ['javascript:alert(1)', false],
    ['JAVASCRIPT:alert(1)', false],
    ['  javascript:alert(1)', false],
    ['java script:alert(1)', false],
    ['java\tscript:alert(1)', false],
    ['JaVa\nScRiPt:alert(1)', false],
    ['java\r\nscript:alert(1)', false],
    ['\u0000javascript:alert(1)', false],
    ['java\u00a0script:alert(1)', false],
    ['data:text/html;base64,PHNjcmlwdD4=', false],
    ['DATA:text/html,<script>alert(1)</script>', false],
    ['vbscript:msgbox(1)', false],
    ['VBScript:msgbox(1)', false],
    ['file:///etc/passwd', false],
    ['tel:+39123', false],
    ['capitolo2.html', false],
    ['/percorso/relativo', false],
    ['../su', false],
    ['//esempio.it/x', false],
    ['esempio.it', false],
    ['', false],
    [null, false],
    [42, false],
    ['http://esempio.it/a?b=1', true],
    ['https://esempio.it', true],
    ['HTTPS://ESEMPIO.IT', true],
    ['  https://esempio.it', true],
    ['mailto:ada@esempio.it', true],
    ['MAILTO:ada@esempio.it', true],
    ['#sez-2', true],
    ['#', true],
  ])('%j keeps its link: %s', (href, kept) => {
    expect(isAllowedHref(href)).toBe(kept);
    const stored = storedWithLink(href);
    const before = JSON.stringify(stored);
    const thesis = normalizeThesis(stored);
    expect(JSON.stringify(stored)).toBe(before);

    const paragraph = thesis.chapters[0].content.content[0];
    const word = paragraph.content![1];
    expect(word.text).toBe('qui');
    expect(word.marks!.map((mark) => mark.type)).toEqual(kept ? ['bold', 'link'] : ['bold']);
    expect(paragraph.content![0]).toEqual({ type: 'text', text: 'Vedi ' });
    expect(paragraph.attrs).toEqual({ id: 'b1' });
    if (kept) expect(linkOf(word)!.attrs!.href).toBe(href);

    const translated = thesis.chapters[0].translations!.en.blocks!.b1;
    const here = translated.nodes[0].content![0];
    expect(here.text).toBe('here');
    expect(linkOf(here) !== undefined).toBe(kept);
    expect(translated).toMatchObject({ hash: 'h', manual: false });
    // Nothing unsafe goes on into a saved file.
    if (!kept) expect(JSON.stringify(thesis)).not.toContain('"link"');
  });

  it('keeps the very content objects of a thesis without unsafe links', () => {
    const stored = storedWithLink('https://esempio.it');
    const chapter = (stored.chapters as Array<Record<string, unknown>>)[0];
    const thesis = normalizeThesis(stored);
    expect(thesis.chapters[0].content).toBe(chapter.content);
    expect(thesis.chapters[0].translations).toBe(chapter.translations);
  });

  it('leaves no empty marks list when the link was the only mark', () => {
    const stored = storedWithLink('javascript:x');
    const chapter = (stored.chapters as Array<Record<string, unknown>>)[0];
    chapter.content = {
      type: 'doc',
      content: [{ type: 'paragraph', content: [{ type: 'text', text: 'a', marks: [{ type: 'link', attrs: { href: 'javascript:x' } }] }] }],
    };
    const thesis = normalizeThesis(stored);
    expect(thesis.chapters[0].content.content[0].content![0]).toEqual({ type: 'text', text: 'a' });
  });
});
