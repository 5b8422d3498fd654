import { describe, expect, it } from 'vitest';
import { newThesis } from '../model/thesis';
import { rode } from './testing/sources';
import type { Chapter, ContentNode, Source, Thesis } from '../model/types';
import { bibliographyList } from './entries';
import { buildNotesIndex } from './notesindex';
import { runsToMarkdown } from './runs';

// Fixture helpers: cite(id, source, locator) and foot(id, text) inside paragraphs.
const cite = (id: string, sourceId: string, locator = ''): ContentNode => ({ type: 'cite', attrs: { id, sourceId, locator } });
const foot = (id: string, text = ''): ContentNode => ({ type: 'footnote', attrs: { id, text } });
const para = (...nodes: ContentNode[]): ContentNode => ({ type: 'paragraph', content: [{ type: 'text', text: 'Testo ' }, ...nodes] });
const chapter = (id: string, ...blocks: ContentNode[]): Chapter => ({
  id,
  title: id,
  numbered: true,
  content: { type: 'doc', content: blocks },
});

const rossi: Source = {
  id: 'rossi',
  type: 'book',
  authors: [{ family: 'Rossi', given: 'Mario' }],
  title: 'Città lente',
  publisher: 'Laterza',
  place: 'Bari',
  year: '2020',
};

function thesis(chapters: Chapter[], meta: Partial<Thesis['meta']> = {}, sources: Source[] = [rode, rossi]): Thesis {
  const base = newThesis({ title: 'Tesi' });
  return { ...base, meta: { ...base.meta, ...meta }, chapters, sources };
}

/** Each chapter's notes as "number text" lines. */
function notes(index: ReturnType<typeof buildNotesIndex>): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  for (const [chapterId, list] of Object.entries(index.byChapter))
    out[chapterId] = list.map((note) => `${note.number} ${runsToMarkdown(note.text)}`);
  return out;
}

describe('numbering pass in a note style', () => {
  it('runs full, ivi, ibidem, footnote break, short across footnotes and chapters', () => {
    const index = buildNotesIndex(
      thesis([
        chapter(
          'c1',
          para(cite('n1', 'rode', '23'), cite('n2', 'rode', '25')),
          para(cite('n3', 'rode', '25'), cite('n4', 'rode', '')),
          para(foot('f1', 'Vedi sopra.'), cite('n5', 'rode', '30')),
        ),
        chapter('c2', para(cite('m1', 'rode', '40'), cite('m2', 'rossi', '7'))),
        chapter('c3', para(cite('k1', 'rossi', '9'))),
      ]),
      null,
    );
    expect(notes(index)).toEqual({
      c1: [
        '1 P. Rode, *Se questo è un uomo*, Einaudi, Torino 1958, p. 23.',
        '2 *Ivi*, p. 25.',
        '3 *Ibidem.*',
        '4 *Ibidem.*',
        '5 Vedi sopra.',
        '6 Rode, *Se questo è un uomo*, p. 30.',
      ],
      // The chain starts afresh in a new chapter; a source cited in chapter 1 stays short.
      c2: ['1 Rode, *Se questo è un uomo*, p. 40.', '2 M. Rossi, *Città lente*, Laterza, Bari 2020, p. 7.'],
      c3: ['1 Rossi, *Città lente*, p. 9.'],
    });
    expect(index.byChapter.c1.map((note) => note.mode ?? note.kind)).toEqual(['full', 'ivi', 'ibidem', 'ibidem', 'footnote', 'short']);
    expect(index.numbers).toMatchObject({ n1: 1, f1: 5, m2: 2, k1: 1 });
    expect([...index.cited].sort()).toEqual(['rode', 'rossi']);
    expect(index.citeCount).toEqual({ rode: 6, rossi: 2 });
    expect(index.noteStyle).toBe(true);
  });

  it('an empty locator after a locator is ibidem; a new locator after an empty one is ivi', () => {
    const index = buildNotesIndex(
      thesis([chapter('c1', para(cite('a', 'rode', '5'), cite('b', 'rode'), cite('c', 'rode', '6')))], { citationStyle: 'chicago' }),
      null,
    );
    expect(notes(index).c1.slice(1)).toEqual(['2 Ibid.', '3 Ibid., 6.']);
  });

  it('numbers run on across chapters when numbering is continuous', () => {
    const chapters = [
      chapter('c1', para(foot('f1'), cite('a', 'rode'))),
      chapter('c2', para(foot('f2'))),
      chapter('c3', para(cite('b', 'rossi'))),
    ];
    expect(buildNotesIndex(thesis(chapters, { notesRestart: 'continuous' }), null).numbers).toEqual({ f1: 1, a: 2, f2: 3, b: 4 });
    expect(buildNotesIndex(thesis(chapters), null).numbers).toEqual({ f1: 1, a: 2, f2: 1, b: 1 });
  });

  it('a citation of a deleted source is numbered, marked and leaves the chain as it was', () => {
    const index = buildNotesIndex(
      thesis([chapter('c1', para(cite('a', 'rode', '5'), cite('x', 'gone', '1'), cite('b', 'rode', '6')))]),
      null,
    );
    expect(notes(index).c1).toEqual([
      '1 P. Rode, *Se questo è un uomo*, Einaudi, Torino 1958, p. 5.',
      '2 [fonte eliminata]',
      '3 *Ivi*, p. 6.',
    ]);
    expect([...index.broken]).toEqual(['x']);
    expect(index.cited.has('gone')).toBe(false);
  });

  it('nodes without an id are not numbered; footnotes inside lists and quotes are', () => {
    const list: ContentNode = { type: 'bulletList', content: [{ type: 'listItem', content: [para(foot('deep'))] }] };
    const index = buildNotesIndex(thesis([chapter('c1', para({ type: 'footnote', attrs: { text: 'senza id' } }), list)]), null);
    expect(index.numbers).toEqual({ deep: 1 });
  });
});

describe('numbering pass in an author-date style', () => {
  it('gives inline texts, numbers only footnotes, and marks deleted sources', () => {
    const index = buildNotesIndex(
      thesis([chapter('c1', para(cite('a', 'rode', '23'), foot('f1', 'Nota.'), cite('x', 'gone')))], { citationStyle: 'apa' }),
      null,
    );
    expect(runsToMarkdown(index.inline.a)).toBe('(Rode, 1958, p. 23)');
    expect(runsToMarkdown(index.inline.x)).toBe('[fonte eliminata]');
    expect(index.numbers).toEqual({ f1: 1 });
    expect(index.noteStyle).toBe(false);
  });

  it('uses the view language for the words and the translated blocks of that language', () => {
    const source = chapter('c1', { ...para(cite('a', 'rode', '3-4')), attrs: { id: 'p1' } });
    source.translations = {
      en: {
        blocks: { p1: { nodes: [para(cite('a', 'rode', '3-4'), foot('f1', 'Note.'))], hash: '', manual: true, engine: 'manuale', at: 0 } },
      },
    };
    const base = thesis([source], { citationStyle: 'apa', languages: { primary: 'it', secondary: ['en'] } });
    expect(runsToMarkdown(buildNotesIndex(base, 'de').inline.a)).toBe('(Rode, 1958, S. 3–4)');
    const english = buildNotesIndex(base, 'en');
    expect(english.numbers).toEqual({ f1: 1 });
    expect(english.lang).toBe('en');
  });
});

describe('bibliography list', () => {
  it('lists the cited sources, or all of them, sorted', () => {
    const base = thesis([chapter('c1', para(cite('a', 'rossi')))]);
    const cited = buildNotesIndex(base, null);
    expect(bibliographyList(base, cited).map((item) => item.source.id)).toEqual(['rossi']);
    const all = { ...base, meta: { ...base.meta, bibliographyMode: 'all' } };
    expect(bibliographyList(all, cited).map((item) => runsToMarkdown(item.runs))).toEqual([
      'Rode, Primo, *Se questo è un uomo*, Einaudi, Torino 1958.',
      'Rossi, Mario, *Città lente*, Laterza, Bari 2020.',
    ]);
  });
});

describe('what the editor shows', () => {
  it('note numbers in note styles, in-text forms otherwise, broken sources marked', async () => {
    const { citeDisplay, footnoteDisplay } = await import('./display');
    const chapters = [chapter('c1', para(cite('a', 'rode', '23'), cite('x', 'gone'), foot('f1', '  ')))];
    const notes = buildNotesIndex(thesis(chapters), null);
    expect(citeDisplay(notes, 'a', 'c1')).toMatchObject({
      label: '1',
      superscript: true,
      broken: false,
      title: 'P. Rode, Se questo è un uomo, Einaudi, Torino 1958, p. 23.\nDoppio clic per modificare',
    });
    expect(citeDisplay(notes, 'x')).toMatchObject({ label: '2', broken: true, title: '[fonte eliminata]\nDoppio clic per modificare' });
    expect(citeDisplay(notes, 'new')).toMatchObject({ label: '?', superscript: true });
    expect(footnoteDisplay(notes, 'f1', '  ')).toEqual({ label: '3', title: 'Nota vuota\nClic per modificare' });
    const inline = buildNotesIndex(thesis(chapters, { citationStyle: 'mla' }), null);
    expect(citeDisplay(inline, 'a')).toMatchObject({ label: '(Rode 23)', superscript: false });
    expect(citeDisplay(inline, 'new').label).toBe('(…)');
  });
});
