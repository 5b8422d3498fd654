import { describe, expect, it } from 'vitest';
import { newThesis } from '../../model/thesis';
import { computeOutline } from '../../model/outline';
import { listCrossReferences } from '../../model/content';
import type { Resource } from '../../model/types';
import { chapterLinks, filterResources, normaliseAddress, noteParagraphs, resourceTitle } from './panelModel';

describe('resources', () => {
  it.each([
    ['www.unibo.it/tesi', 'https://www.unibo.it/tesi', 'unibo.it'],
    ['  http://example.org ', 'http://example.org', 'example.org'],
    ['ftp://files.example.org/a', 'ftp://files.example.org/a', 'files.example.org'],
    ['https://WWW.Example.COM/x', 'https://WWW.Example.COM/x', 'example.com'],
  ])('%j → %s titled %s', (input, url, title) => {
    expect(normaliseAddress(input)).toBe(url);
    expect(resourceTitle('', normaliseAddress(input))).toBe(title);
  });

  it('keeps a given title and falls back to the address when it cannot be parsed', () => {
    expect(resourceTitle('  Il mio sito ', 'https://x.org')).toBe('Il mio sito');
    expect(resourceTitle('', 'https://')).toBe('https://');
  });

  it('searches title, address and note without regard to case', () => {
    const list = [
      { id: '1', url: 'https://a.org', title: 'Mobilità', note: '' },
      { id: '2', url: 'https://b.org/BICI', title: 'Altro', note: '' },
      { id: '3', url: 'https://c.org', title: 'Terzo', note: 'studio sulle bici' },
    ] as Resource[];
    expect(filterResources(list, 'bici').map((r) => r.id)).toEqual(['2', '3']);
    expect(filterResources(list, 'MOBILITÀ').map((r) => r.id)).toEqual(['1']);
    expect(filterResources(list, '  ')).toHaveLength(3);
  });
});

describe('notes', () => {
  it('splits a note into trimmed paragraphs without empty lines', () => {
    expect(noteParagraphs(' prima riga \n\n  seconda\r\n')).toEqual(['prima riga', 'seconda']);
    expect(noteParagraphs('\n \n')).toEqual([]);
  });
});

describe('internal links', () => {
  it('lists outgoing, incoming, own targets and broken references', () => {
    const thesis = newThesis({ title: 'T' });
    const a = thesis.chapters[0];
    const b = thesis.chapters[1];
    a.content = {
      type: 'doc',
      content: [
        { type: 'heading', attrs: { level: 2, id: 'sec1' }, content: [{ type: 'text', text: 'Metodo' }] },
        {
          type: 'paragraph',
          content: [
            { type: 'text', text: 'Vedi ' },
            { type: 'xref', attrs: { target: 'gone' } },
          ],
        },
      ],
    };
    b.content = {
      type: 'doc',
      content: [
        {
          type: 'paragraph',
          content: [
            { type: 'text', text: 'Come in ' },
            { type: 'xref', attrs: { target: 'sec1' } },
          ],
        },
      ],
    };
    const outline = computeOutline(thesis);
    const links = chapterLinks(thesis, outline, listCrossReferences(thesis), a.id);
    expect(links.outgoing).toEqual([{ target: 'gone', entry: null, context: expect.stringMatching(/^Vedi/) }]);
    expect(links.incoming.map((l) => [l.fromChapterId, l.entry.id])).toEqual([[b.id, 'sec1']]);
    expect(links.targets.map((e) => e.id)).toEqual(['sec1']);
    expect(links.brokenInThesis).toBe(1);
  });
});
