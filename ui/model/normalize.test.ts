import { describe, expect, it } from 'vitest';
import { ContentTooLarge, maxChapterNodes, maxChapterTextChars } from './limits';
import { normalizeThesis, normalizeThesisGradually } from './normalize';
import type { ContentNode, Thesis } from './types';

type Dict = Record<string, unknown>;

const anyId = expect.stringMatching(/^[A-Za-z0-9_-]{10}$/);
const para = (id: string, ...content: unknown[]) => ({ type: 'paragraph', attrs: { id }, content });
const txt = (text: unknown) => ({ type: 'text', text });

/** A stored thesis with one chapter holding `content`, overlaid by `fields`. */
const stored = (fields: Dict = {}, content: unknown = { type: 'doc', content: [para('p1', txt('a'))] }): Dict => ({
  id: 't1',
  chapters: [{ id: 'c1', title: 'Uno', content }],
  ...fields,
});

const firstBlock = (thesis: Thesis): ContentNode => thesis.chapters[0].content.content[0];

describe('normalising a damaged thesis', () => {
  // Each fixture is a well-formed file with a wrong shape that once broke the window.
  it.each<[string, Dict, (thesis: Thesis) => void]>([
    [
      'list items that are null, numbers or text are dropped; records get their fields typed',
      {
        notes: [null, 3, 'x', { id: 'n1', text: 5, used: 'yes' }, { text: 'senza id' }],
        images: [null, 7, { id: 'i1', src: 'data:image/png;base64,AA', width: '40', height: {} }],
        attachments: [null, { id: 'a1', pages: 2, pageImages: [null, 3, { src: 'data:x', w: 1, h: 2 }] }, { id: 'a2', pageImages: 'no' }],
        sources: [null, 1, { id: 's1', title: 12, doi: {}, year: 2020, authors: [null, { family: 'Rossi', given: null }] }],
        transcripts: [null, { id: 'tr1', content: { type: 'doc', content: 'x' }, segments: 'x' }],
        surveys: [0, { id: 'sv1', questions: null }],
        resources: [false, { id: 'r1', url: 3 }],
        reviewLog: [null, { at: 'x', kind: 'freeze', detail: null }],
      },
      (thesis) => {
        expect(thesis.notes).toEqual([
          { id: 'n1', text: '5', createdAt: 0, used: false },
          { id: anyId, text: 'senza id', createdAt: 0, used: false },
        ]);
        expect(thesis.images).toHaveLength(1);
        expect(thesis.images[0]).toMatchObject({ id: 'i1', width: 40, height: 0, name: '', licenseVerified: false });
        expect(thesis.attachments.map((item) => item.pageImages)).toEqual([[null, null, { src: 'data:x', w: 1, h: 2 }], []]);
        expect(thesis.sources).toEqual([{ id: 's1', title: '12', year: 2020, authors: [{ family: 'Rossi', given: '' }] }]);
        expect(thesis.transcripts).toEqual([
          { id: 'tr1', content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: anyId } }] }, segments: [] },
        ]);
        expect(thesis.surveys).toEqual([{ id: 'sv1', questions: [] }]);
        expect(thesis.resources).toEqual([{ id: 'r1', url: '3', title: '', note: '' }]);
        expect(thesis.reviewLog).toEqual([{ at: 0, kind: 'freeze', detail: '' }]);
      },
    ],
    [
      'meta fields take their type: numbers become text, lists of languages keep text only',
      {
        meta: {
          title: 42,
          author: { name: 'x' },
          fontSize: '14',
          lineHeight: 'big',
          includeToc: 'no',
          reviewRequired: 'yes',
          supervisorEmail: 3,
          languages: { primary: 5, secondary: ['en', 3, 'it', 'en', null, 'de'] },
          translation: { auto: 'sì', engine: 9 },
          extra: [1],
        },
      },
      (thesis) => {
        expect(thesis.meta).toMatchObject({ title: '42', author: '', fontSize: 14, lineHeight: 1.5, includeToc: true, extra: [1] });
        expect(thesis.meta).not.toHaveProperty('reviewRequired');
        expect(thesis.meta).not.toHaveProperty('supervisorEmail');
        expect(thesis.meta.languages).toEqual({ primary: 'it', secondary: ['en', 'de'] });
        expect(thesis.meta.translation).toEqual({ auto: true, engine: '9', reviser: 'off', combine: false });
      },
    ],
    [
      'running-head templates and layout choices take their type',
      { layout: { headerLeft: { x: 1 }, headerRight: null, footerCenter: 7, paper: 'A3', paperMode: 3, marginTop: '2', custom: 'k' } },
      (thesis) => {
        expect(thesis.layout).toMatchObject({
          headerLeft: '{titolo}',
          headerRight: '{capitolo}',
          footerCenter: '7',
          paper: 'A4',
          paperMode: 'white',
          marginTop: 2,
          custom: 'k',
        });
      },
    ],
    [
      'stats, metaTranslations and top-level fields of the wrong type take their defaults',
      {
        id: 9,
        createdAt: 'ieri',
        stats: {
          buckets: { '2025-01-01T09': { s: 'x', a: 2 }, bad: 1 },
          daily: { d: 'x', e: 3 },
          exports: 'x',
          finalAt: 'x',
          freezeLog: [{ action: 'x', at: 1 }],
        },
        metaTranslations: { en: { title: { text: 5, hash: 'h' }, bad: 2 }, de: 'x' },
        frozen: 'yes',
        chapters: [null, 1, { title: ['x'], numbered: 'no', content: 'testo' }],
      },
      (thesis) => {
        expect(thesis.id).toEqual(anyId);
        expect(typeof thesis.createdAt).toBe('number');
        expect(thesis.stats).toMatchObject({
          buckets: { '2025-01-01T09': { s: 0, a: 2, r: 0 } },
          daily: { e: 3 },
          exports: [],
          finalAt: null,
          freezeLog: [],
        });
        expect(thesis.metaTranslations).toEqual({ en: { title: { text: '5', hash: 'h', manual: false } } });
        expect(thesis.frozen).toBeNull();
        expect(thesis.chapters).toEqual([
          { id: anyId, title: '', numbered: true, content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: anyId } }] } },
        ]);
      },
    ],
  ])('%s', (_name, fields, check) => {
    check(normalizeThesis(stored(fields)));
  });

  it.each<[string, unknown, unknown[]]>([
    ['a text node whose text is a number keeps it as text', [para('p1', txt(5))], [para('p1', txt('5'))]],
    [
      'text nodes without text, or with empty text, are dropped',
      [para('p1', txt(null), txt(''), txt({}), txt('b'))],
      [para('p1', txt('b'))],
    ],
    [
      'content that is not a list is dropped',
      [{ type: 'paragraph', attrs: { id: 'p1' }, content: 'abc' }],
      [{ type: 'paragraph', attrs: { id: 'p1' } }],
    ],
    ['nodes without a type are dropped', [null, 4, { text: 'x' }, para('p1')], [para('p1')]],
    [
      'marks that are not a list of typed objects are dropped',
      [para('p1', { type: 'text', text: 'a', marks: 'bold' }, { type: 'text', text: 'b', marks: [null, { type: 'bold', attrs: 3 }] })],
      [para('p1', txt('a'), { type: 'text', text: 'b', marks: [{ type: 'bold' }] })],
    ],
    [
      'note and citation texts that are not text are repaired',
      [
        para(
          'p1',
          { type: 'footnote', attrs: { id: 'f1', text: { x: 1 } } },
          { type: 'cite', attrs: { id: 'k1', sourceId: 's', locator: 12 } },
        ),
      ],
      [para('p1', { type: 'footnote', attrs: { id: 'f1' } }, { type: 'cite', attrs: { id: 'k1', sourceId: 's', locator: '12' } })],
    ],
    [
      'unknown keys of nodes are kept',
      [{ ...para('p1', { ...txt('a'), future: 1 }), custom: { x: 1 } }],
      [{ ...para('p1', { ...txt('a'), future: 1 }), custom: { x: 1 } }],
    ],
  ])('%s', (_name, blocks, expected) => {
    const thesis = normalizeThesis(stored({}, { type: 'doc', content: blocks }));
    expect(thesis.chapters[0].content.content).toEqual(expected);
  });

  it.each<[string, unknown]>([
    ['not an object', 'testo'],
    ['a doc whose content is not a list', { type: 'doc', content: { a: 1 } }],
    ['a doc with no usable block', { type: 'doc', content: [null] }],
    ['a node that is not a doc', { type: 'paragraph', content: [txt('a')] }],
  ])('chapter content that is %s becomes an empty chapter', (_name, content) => {
    expect(normalizeThesis(stored({}, content)).chapters[0].content).toEqual({
      type: 'doc',
      content: [{ type: 'paragraph', attrs: { id: anyId } }],
    });
  });

  it('repairs translated blocks and leaves their ids alone', () => {
    const thesis = normalizeThesis(
      stored({
        chapters: [
          {
            id: 'c1',
            title: 'Uno',
            content: { type: 'doc', content: [para('p1', txt('a'))] },
            translations: {
              en: { title: 3, blocks: { p1: { nodes: [para('p1', txt(7)), null], hash: 'h' }, p2: 'x' } },
              de: null,
            },
          },
        ],
      }),
    );
    expect(thesis.chapters[0].translations).toEqual({
      en: { blocks: { p1: { nodes: [para('p1', txt('7'))], hash: 'h', manual: false, engine: '', at: 0 } } },
    });
  });

  it('keeps every value of a sound thesis and gives the same result when run again', () => {
    const once = normalizeThesis(stored({ notes: [{ id: 'n1', text: 'a', createdAt: 1, used: true, tag: 'x' }] }));
    expect(once.notes).toEqual([{ id: 'n1', text: 'a', createdAt: 1, used: true, tag: 'x' }]);
    expect(normalizeThesis(once as unknown as Dict)).toEqual(once);
  });
});

describe('ids added on load', () => {
  it('gives every block and inline target a unique id, the first of two copies keeping its own', () => {
    const content = {
      type: 'doc',
      content: [
        { type: 'paragraph', content: [txt('a'), { type: 'anchor' }, { type: 'footnote', attrs: { id: 'f1', text: 'n' } }] },
        para('p1', { type: 'footnote', attrs: { id: 'f1', text: 'm' } }),
        para('p1'),
        { type: 'bulletList', content: [{ type: 'listItem', content: [{ type: 'paragraph', attrs: { id: '' } }] }] },
      ],
    };
    const blocks = normalizeThesis(stored({}, content)).chapters[0].content.content;
    const ids: string[] = [];
    const collect = (nodes: ContentNode[]) =>
      nodes.forEach((node) => {
        if (node.type !== 'text' && node.type !== 'listItem') ids.push(node.attrs!.id as string);
        if (node.content) collect(node.content);
      });
    collect(blocks);
    // paragraph, anchor, footnote f1, p1, footnote copy, p1 copy, bulletList, nested paragraph
    expect(ids).toHaveLength(8);
    expect(new Set(ids).size).toBe(8);
    expect(ids[2]).toBe('f1');
    expect(ids[3]).toBe('p1');
    for (const id of ids) expect(id).toMatch(/^([A-Za-z0-9_-]{10}|f1|p1)$/);
  });

  it('keeps the very content object of a chapter that needs nothing', () => {
    const content = { type: 'doc', content: [para('p1', txt('a'), { type: 'cite', attrs: { id: 'k1', sourceId: 's' } })] };
    expect(normalizeThesis(stored({}, content)).chapters[0].content).toBe(content);
  });
});

describe('content budget', () => {
  const paragraphs = (count: number) => Array.from({ length: count }, (_, i) => para(`p${i}`));

  it('refuses a chapter with more nodes than the budget, and accepts one at it', () => {
    // The doc node counts too.
    expect(() => normalizeThesis(stored({}, { type: 'doc', content: paragraphs(maxChapterNodes) }))).toThrow(ContentTooLarge);
    expect(normalizeThesis(stored({}, { type: 'doc', content: paragraphs(maxChapterNodes - 1) })).chapters[0].content.content).toHaveLength(
      maxChapterNodes - 1,
    );
  });

  it('refuses a chapter with more text than the budget, translations included', () => {
    const half = 'x'.repeat(maxChapterTextChars / 2 + 1);
    expect(() => normalizeThesis(stored({}, { type: 'doc', content: [para('p1', txt(half), txt(half))] }))).toThrow(ContentTooLarge);
    const chapter = {
      id: 'c1',
      title: 'Uno',
      content: { type: 'doc', content: [para('p1', txt(half))] },
      translations: { en: { blocks: { p1: { nodes: [para('p1', txt(half))] } } } },
    };
    expect(() => normalizeThesis({ chapters: [chapter] })).toThrow(ContentTooLarge);
  });
});

describe('normalising gradually', () => {
  it('yields between chapters, reports progress to the end and gives what the direct way gives', async () => {
    const chapters = [1, 2, 3].map((n) => ({
      id: `c${n}`,
      title: `${n}`,
      content: { type: 'doc', content: [para(`p${n}`, txt(String(n)))] },
    }));
    const input = stored({ chapters, notes: [null, { id: 'n1', text: 'a' }] });
    const progress: number[] = [];
    let turns = 0;
    const now = new Date(2025, 0, 1);
    const thesis = await normalizeThesisGradually(
      input,
      (done) => progress.push(done),
      async () => {
        turns++;
      },
      now,
    );
    expect(turns).toBe(3);
    expect(progress).toEqual([1 / 3, 2 / 3, 1]);
    expect(thesis).toEqual(normalizeThesis(input, now));
    expect(firstBlock(thesis)).toEqual(para('p1', txt('1')));
  });
});
