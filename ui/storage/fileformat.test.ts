import { describe, expect, it } from 'vitest';
import { newThesis, normalizeThesis } from '../model/thesis';
import type { Attachment, ContentNode } from '../model/types';
import {
  cleanFileName,
  defaultThesisFileName,
  invalidThesisMessage,
  nestsDeeperThan,
  parseThesis,
  serializeThesis,
  serializeThesisBlob,
  ThesisTooLarge,
} from './fileformat';
import type { Thesis } from '../model/types';

const attachment = (id: string): Attachment => ({
  id,
  addedAt: 1,
  name: `${id}.pdf`,
  pages: 1,
  sha256: 'ab',
  pageImages: [null],
  pdf: 'AAAA',
});
const pdfPage = (attachmentId: string): ContentNode => ({ type: 'pdfPage', attrs: { attachmentId, page: 1 } });

function thesisWithPages(...pages: ContentNode[]) {
  const thesis = newThesis({ title: 'Tesi' });
  return normalizeThesis({
    ...thesis,
    attachments: [attachment('kept'), attachment('orphan')],
    chapters: [{ ...thesis.chapters[0], content: { type: 'doc', content: [{ type: 'blockquote', content: pages }] } }],
  });
}

describe('serialising', () => {
  it('writes format first and drops attachments no page refers to', () => {
    const text = serializeThesis(thesisWithPages(pdfPage('kept'), pdfPage('kept')));
    expect(text.startsWith('{"format":"velmar","version":1,')).toBe(true);
    expect(text).not.toContain('\n');
    const parsed = JSON.parse(text);
    expect(parsed.attachments.map((a: Attachment) => a.id)).toEqual(['kept']);
  });

  it('drops an attachment whose only page was deleted', () => {
    expect(JSON.parse(serializeThesis(thesisWithPages())).attachments).toEqual([]);
  });

  it('round-trips a thesis deep-equal after normalisation', () => {
    const thesis = thesisWithPages(pdfPage('kept'));
    const withData = normalizeThesis({
      ...thesis,
      notes: [{ id: 'n', text: 'nota «virgolette» \u2028 🙂', createdAt: 1, used: false }],
      reviewLog: [{ at: 1, kind: 'sent', detail: '' }],
      stats: { ...thesis.stats, buckets: { '2025-03-14T09': { s: 1, a: 2, r: 3 } } },
      unknownTopLevel: { nested: [1, 'x', null] },
      attachments: [attachment('kept')],
    });
    const back = normalizeThesis(parseThesis(serializeThesis(withData)));
    expect(back).toEqual(withData);
  });
});

describe('the remembered serialisation writes exactly what a fresh one writes', () => {
  // The file as written before any text was remembered: the format every copy reads.
  const fresh = (thesis: Thesis): string => {
    const used = new Set<string>();
    const visit = (node: ContentNode | null) => {
      if (!node || typeof node !== 'object') return;
      if (node.type === 'pdfPage' && typeof node.attrs?.attachmentId === 'string') used.add(node.attrs.attachmentId);
      node.content?.forEach(visit);
    };
    thesis.chapters.forEach((chapter) => chapter?.content && visit(chapter.content));
    return JSON.stringify({ format: 'velmar', ...thesis, attachments: thesis.attachments.filter((a) => used.has(a.id)) });
  };
  const base = thesisWithPages(pdfPage('kept'));
  const image = { id: 'i', addedAt: 1, name: 'a.png', src: 'data:image/png;base64,AAAA', width: 1, height: 1, license: '', author: '' };
  const cases: Array<[string, Thesis]> = [
    ['a plain thesis', base],
    [
      'undefined, odd and non-ASCII fields',
      { ...base, extra: undefined, más: 'è «» \u2028 🙂 "q" \\', list: [undefined, null, 1] } as Thesis,
    ],
    [
      'a field after the attachments, images and an empty chapter list',
      { ...base, images: [image, image], chapters: [], tail: { a: 1 } } as unknown as Thesis,
    ],
    [
      'chapters with unusual entries',
      {
        ...base,
        chapters: [
          null,
          { ...base.chapters[0], content: { type: 'doc' }, note: undefined },
          {
            ...base.chapters[0],
            id: 'z',
            content: { type: 'doc', content: [null, 3, { type: 'paragraph', attrs: { when: new Date(0) } }] },
          },
          { ...base.chapters[0], id: 'w', content: { type: 'pdfPage', attrs: { attachmentId: 'orphan' } } },
        ],
      } as unknown as Thesis,
    ],
  ];
  it.each(cases)('%s', async (_name, thesis) => {
    const text = serializeThesis(thesis);
    expect(text).toBe(fresh(thesis));
    expect(serializeThesis(thesis)).toBe(text);
    expect(await serializeThesisBlob(thesis).text()).toBe(text);
  });

  it('follows every change made by replacing objects, down to one block', async () => {
    const first = thesisWithPages(pdfPage('kept'));
    const paragraph: ContentNode = { type: 'paragraph', content: [{ type: 'text', text: 'uno' }] };
    const chapter = first.chapters[0];
    const withText = {
      ...first,
      chapters: [{ ...chapter, content: { ...chapter.content, content: [...chapter.content.content!, paragraph] } }],
    };
    const texts = [serializeThesis(first), serializeThesis(withText)];
    const edited = withText.chapters[0];
    const blocks = edited.content.content!;
    // One block edited, and the page of the kept attachment removed: the attachment goes too.
    const next = {
      ...withText,
      chapters: [{ ...edited, content: { ...edited.content, content: [{ ...paragraph, content: [{ type: 'text', text: 'due' }] }] } }],
    };
    texts.push(serializeThesis(next));
    expect(texts).toEqual([fresh(first), fresh(withText), fresh(next)]);
    expect(JSON.parse(texts[2]).attachments).toEqual([]);
    expect(blocks).toHaveLength(2);
    expect(await serializeThesisBlob(next).text()).toBe(texts[2]);
    expect(await serializeThesisBlob(withText).text()).toBe(texts[1]);
  });
});

describe('parsing refuses what is not a thesis', () => {
  const valid = serializeThesis(newThesis({ title: 'Tesi' }));
  it.each([
    ['not JSON', 'ciao'],
    ['empty', ''],
    ['an array', '[1,2]'],
    ['null', 'null'],
    ['without format', JSON.stringify({ chapters: [] })],
    ['of another format', JSON.stringify({ format: 'altro', chapters: [] })],
    ['chapters not an array', JSON.stringify({ format: 'velmar', chapters: {} })],
    ['truncated', valid.slice(0, Math.floor(valid.length / 2))],
    ['nested too deep', `{"format":"velmar","chapters":${'['.repeat(600)}${']'.repeat(600)}}`],
  ])('%s', (_name, text) => {
    expect(() => parseThesis(text)).toThrow(invalidThesisMessage);
  });

  it('refuses 50 MB of nested arrays', () => {
    const half = 25 * 1024 * 1024;
    const text = '['.repeat(half) + ']'.repeat(half);
    expect(() => parseThesis(text)).toThrow(invalidThesisMessage);
  });

  it('accepts a UTF-8 byte-order mark before the JSON, and only there', () => {
    expect(parseThesis('\uFEFF{"format":"velmar","chapters":[]}')).toEqual({ chapters: [] });
    expect(parseThesis(`\uFEFF${valid}`)).toEqual(parseThesis(valid));
    expect(() => parseThesis('\uFEFF\uFEFF{"format":"velmar","chapters":[]}')).toThrow(invalidThesisMessage);
  });

  it('refuses a text beyond the size budget with its own message', () => {
    const text = '{"format":"velmar","chapters":[]}';
    expect(parseThesis(text, text.length)).toEqual({ chapters: [] });
    expect(() => parseThesis(`${text} `, text.length)).toThrow(ThesisTooLarge);
    expect(() => parseThesis(`${text} `, text.length)).toThrow('Il file è troppo grande per essere aperto.');
  });

  it('accepts a thesis without version and leaves normalisation to loading', () => {
    expect(parseThesis('{"format":"velmar","chapters":[]}')).toEqual({ chapters: [] });
  });

  it('counts nesting only outside strings', () => {
    expect(nestsDeeperThan(`{"a":"${'['.repeat(1000)}\\"${'{'.repeat(10)}"}`, 5)).toBe(false);
    expect(nestsDeeperThan('[[[[[[', 5)).toBe(true);
  });
});

describe('file names', () => {
  it.each([
    ['Tesi di Laurea: Città & Società', 'Tesi-di-Laurea-Citta-Societa.velmar'],
    ['数据分析', 'tesi.velmar'],
    ['', 'tesi.velmar'],
    ['  spazi   multipli  ', 'spazi-multipli.velmar'],
    ['a'.repeat(70), `${'a'.repeat(60)}.velmar`],
  ])('%j gives %j', (title, name) => {
    expect(defaultThesisFileName(title)).toBe(name);
  });

  it('cleans names for files and folders', () => {
    expect(cleanFileName(' A/B\\\\C:*?  "x" <y>|z ')).toBe('A-B-C- -x- -y-z');
    expect(cleanFileName('x'.repeat(120))).toHaveLength(100);
  });
});
