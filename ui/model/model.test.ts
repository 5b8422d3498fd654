import { describe, expect, it } from 'vitest';
import { chapterSize, countWords, listCrossReferences, plainText } from './content';
import { academicYear } from './defaults';
import { newId } from './ids';
import { blockHash, cleanSecondary, promoteLanguage } from './languages';
import { computeOutline } from './outline';
import { ordinal, readRoman, renumberChapterTitles, renumberTitle, toRoman } from './renumber';
import { fillRunningHead } from './runningheads';
import { mergeSources, sourceKey } from './sources';
import { newThesis, normalizeThesis } from './thesis';
import type { Chapter, ContentNode, DocNode, Thesis } from './types';

// Small content builders.
const text = (value: string): ContentNode => ({ type: 'text', text: value });
const p = (...content: Array<ContentNode | string>): ContentNode => ({
  type: 'paragraph',
  content: content.map((item) => (typeof item === 'string' ? text(item) : item)),
});
const h = (level: number | undefined, title: string, id?: string): ContentNode => ({
  type: 'heading',
  attrs: { ...(level === undefined ? {} : { level }), ...(id ? { id } : {}) },
  content: [text(title)],
});
const fig = (id: string | null, caption = '', plain = false): ContentNode => ({
  type: 'figure',
  attrs: { id, caption, ...(plain ? { plain: true } : {}) },
});
const doc = (...content: ContentNode[]): DocNode => ({ type: 'doc', content });
const chapter = (id: string, title: string, content: DocNode = doc(p()), numbered = true): Chapter => ({ id, title, numbered, content });

function thesisWith(chapters: Chapter[], primary = 'it'): Thesis {
  const thesis = newThesis({ languages: { primary, secondary: [] } }, new Date(2025, 2, 14));
  return { ...thesis, chapters };
}

describe('ids', () => {
  it('are 10 URL-safe characters and differ', () => {
    const ids = new Set(Array.from({ length: 200 }, newId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9_-]{10}$/);
  });
});

describe('new thesis', () => {
  it.each([
    ['it', ['Introduzione', 'Primo capitolo', 'Conclusioni'], 'Bibliografia'],
    ['de-AT', ['Einleitung', 'Erstes Kapitel', 'Fazit'], 'Literaturverzeichnis'],
    ['ja', ['序論', '第一章', '結論'], '参考文献'],
    ['nl', ['Introduction', 'First chapter', 'Conclusions'], 'Bibliography'],
  ])('in %s has its three start chapters', (lang, titles, bibliography) => {
    const thesis = newThesis({ title: 'T', languages: { primary: lang, secondary: [] } });
    expect(thesis.chapters.map((c) => c.title)).toEqual(titles);
    expect(thesis.chapters.map((c) => c.numbered)).toEqual([false, true, false]);
    expect(thesis.meta.bibliographyTitle).toBe(bibliography);
    expect(thesis.meta.title).toBe('T');
    expect(thesis.chapters[1].content).toEqual(doc({ type: 'paragraph', attrs: { id: expect.stringMatching(/^[A-Za-z0-9_-]{10}$/) } }));
  });

  it.each([
    [new Date(2025, 8, 1), '2025/26'],
    [new Date(2025, 7, 31), '2024/25'],
    [new Date(2099, 11, 31), '2099/00'],
  ])('academic year of %s is %s', (date, expected) => {
    expect(academicYear(date)).toBe(expected);
  });
});

describe('normalisation on load', () => {
  it('fills a file missing reviewLog, surveys and layout and keeps unknown keys', () => {
    const stored = {
      version: 1,
      id: 'abc',
      meta: { title: 'Tesi', languages: { secondary: ['en'] }, translation: { engine: 'deepl' }, custom: 1 },
      chapters: [
        { id: 'c1', title: 'Uno' },
        { id: 'c2', title: 'Due', numbered: false, content: doc(p('x')) },
      ],
      stats: { daily: { '2025-01-01': 10 } },
      futureKey: { keep: true },
    };
    const thesis = normalizeThesis(stored);
    expect(thesis.reviewLog).toEqual([]);
    expect(thesis.surveys).toEqual([]);
    expect(thesis.layout.headerLeft).toBe('{titolo}');
    expect(thesis.layout.marginInner).toBe(3);
    expect(thesis.meta.languages).toEqual({ primary: 'it', secondary: ['en'] });
    expect(thesis.meta.translation).toEqual({ auto: true, engine: 'deepl', reviser: 'off', combine: false });
    expect(thesis.meta.custom).toBe(1);
    expect(thesis.meta.fontSize).toBe(12);
    expect(thesis.futureKey).toEqual({ keep: true });
    expect(thesis.frozen).toBeNull();
    expect(thesis.metaTranslations).toEqual({});
    expect(thesis.stats).toEqual({ buckets: {}, daily: { '2025-01-01': 10 }, exports: [], finalAt: null, freezeLog: [], byLang: {} });
    expect(thesis.chapters[0].numbered).toBe(true);
    expect(thesis.chapters[0].content).toEqual(doc({ type: 'paragraph', attrs: { id: expect.any(String) } }));
    expect(thesis.chapters[1].numbered).toBe(false);
    expect(stored.chapters[0]).not.toHaveProperty('numbered');
  });
});

describe('plain text and word count', () => {
  it('joins blocks by line breaks and renders inline atoms as spaces', () => {
    const content = doc(
      p('Ciao', { type: 'hardBreak' }, 'mondo', { type: 'footnote', attrs: { text: 'nota' } }, 'fine'),
      {
        type: 'bulletList',
        content: [
          { type: 'listItem', content: [p('a')] },
          { type: 'listItem', content: [p('b')] },
        ],
      },
      fig('f', 'Didascalia'),
    );
    expect(plainText(content)).toBe('Ciao\nmondo fine\na\nb\nDidascalia');
  });

  it.each([
    ['数据分析 data', 5],
    ['', 0],
    ["l'università e l’anno", 3],
    ['ben-essere 2025 — ok', 3],
    ['ひらがな カタカナ', 8],
    ["'quoted' -dash", 2],
    ['Ünïcödé wörds', 2],
  ])('%j counts %i words', (input, expected) => {
    expect(countWords(input)).toBe(expected);
  });
});

describe('chapter size estimate', () => {
  it.each([
    [12, 1.5, 10, 0, 0, 1],
    [12, 1.5, 331, 0, 0, 2],
    [12, 1.5, 10, 3, 0, 2],
    [12, 1.5, 10, 0, 2, 3],
    [24, 3, 120, 0, 0, 1],
    [24, 3, 121, 0, 0, 2],
  ])('size %i spacing %f with %i words, %i figures, %i PDF pages: %i pages', (fontSize, lineHeight, words, figures, pdfPages, pages) => {
    const body = Array.from({ length: words - 1 }, () => 'parola').join(' ');
    const blocks: ContentNode[] = [p(body)];
    for (let i = 0; i < figures; i++) blocks.push(fig(null));
    for (let i = 0; i < pdfPages; i++) blocks.push({ type: 'pdfPage', attrs: { attachmentId: 'a', page: i + 1 } });
    const size = chapterSize(chapter('c', 'Titolo', doc(...blocks)), fontSize, lineHeight);
    expect(size).toMatchObject({ words, pages, figures });
  });
});

describe('outline', () => {
  const thesis = thesisWith([
    chapter('intro', 'Introduzione', doc(h(2, 'Scopo', 's0'), h(3, 'Metodo', 's00'), fig('f0', '')), false),
    chapter(
      'c1',
      'Stato',
      doc(
        h(undefined, 'Origini', 's1'),
        h(3, 'Fonti'),
        h(3, 'Dati', 's3'),
        h(4, 'Quattro', 's4'),
        fig('f1', 'Mappa'),
        fig(null),
        fig('fp', 'gen', true),
        fig('f2'),
      ),
    ),
    chapter(
      'c2',
      'Risultati',
      doc(
        p('vedi', { type: 'anchor', attrs: { id: 'a1', label: 'Definizione' } }),
        h(2, 'Sintesi', 's5'),
        p({ type: 'anchor', attrs: { id: 'a2' } }),
      ),
    ),
  ]);
  const outline = computeOutline(thesis);
  const rows = outline.list.map((e) => [e.id, e.kind, e.number, e.label, e.title, e.level]);

  it('numbers chapters, sections, figures and anchors in document order', () => {
    expect(rows).toEqual([
      ['intro', 'chapter', '', '«Introduzione»', 'Introduzione', 1],
      ['s0', 'section', '1', '§ 1', 'Scopo', 2],
      ['s00', 'section', '1.1', '§ 1.1', 'Metodo', 3],
      ['f0', 'figure', '1', 'Fig. 1', 'Figura', 4],
      ['c1', 'chapter', '1', 'Capitolo 1', 'Stato', 1],
      ['s1', 'section', '1.1', '§ 1.1', 'Origini', 2],
      ['s3', 'section', '1.1.2', '§ 1.1.2', 'Dati', 3],
      ['s4', 'section', '', '«Quattro»', 'Quattro', 2],
      ['f1', 'figure', '1.1', 'Fig. 1.1', 'Mappa', 4],
      ['f2', 'figure', '1.3', 'Fig. 1.3', 'Figura', 4],
      ['c2', 'chapter', '2', 'Capitolo 2', 'Risultati', 1],
      ['a1', 'anchor', '', '«Definizione»', 'Definizione', 4],
      ['s5', 'section', '2.1', '§ 2.1', 'Sintesi', 2],
      ['a2', 'anchor', '', '«Segnalibro»', 'Segnalibro', 4],
    ]);
    expect(outline.chapterNumber).toEqual({ intro: '', c1: '1', c2: '2' });
    expect(outline.targets.f2.chapterId).toBe('c1');
  });

  it.each([
    ['zh', '第1章'],
    ['en-GB', 'Chapter 1'],
    ['ru', 'Глава 1'],
  ])('labels chapters in %s as %s', (lang, label) => {
    const other = computeOutline(thesisWith([chapter('c', 'x')], lang));
    expect(other.list[0].label).toBe(label);
  });
});

describe('cross references', () => {
  it('lists xrefs inside paragraphs and headings with 90 characters of context', () => {
    const long = 'a'.repeat(100);
    const thesis = thesisWith([
      chapter('c1', 'Uno', doc(p(long, { type: 'xref', attrs: { target: 't1' } }))),
      chapter('c2', 'Due', doc({ type: 'blockquote', content: [p('cfr. ', { type: 'xref', attrs: { target: 't2' } })] })),
    ]);
    expect(listCrossReferences(thesis)).toEqual([
      { chapterId: 'c1', target: 't1', context: 'a'.repeat(90) },
      { chapterId: 'c2', target: 't2', context: 'cfr.  ' },
    ]);
  });
});

describe('running heads', () => {
  it('fills placeholders regardless of case and keeps unknown ones', () => {
    const meta = { title: 'Tesi', subtitle: 'Sub', author: 'Ada', university: 'Pisa', academicYear: '2025/26', supervisor: 'Rossi' };
    expect(
      fillRunningHead(
        '{TITOLO} {Sottotitolo} {autore} {università}/{universita} {anno} {relatore} {capitolo} {pagina}/{pagine} {altro}',
        meta,
        { chapter: '2. Stato', page: 14, pages: 96 },
      ),
    ).toBe('Tesi Sub Ada Pisa/Pisa 2025/26 Rossi 2. Stato 14/96 {altro}');
  });
});

describe('title renumbering', () => {
  it.each([
    ['it', 'Capitolo 3', 3, 1, 'Capitolo 1'],
    ['it', 'Terzo capitolo', 3, 1, 'Primo capitolo'],
    ['it', 'TERZO CAPITOLO: dati', 3, 1, 'PRIMO CAPITOLO: dati'],
    ['it', 'III. Risultati', 3, 1, 'I. Risultati'],
    ['it', '第三章', 3, 1, '第一章'],
    ['zh', '第3章 方法', 3, 21, '第21章 方法'],
    ['zh', '第二十章', 20, 21, '第21章'],
    ['it', 'Capitolo III - Dati', 3, 4, 'Capitolo IV - Dati'],
    ['it', 'capitolo iii', 3, 4, 'capitolo iv'],
    ['it', 'Capitolo terzo', 3, 2, 'Capitolo secondo'],
    ['it', '  2) Metodo', 2, 3, '  3) Metodo'],
    ['it', '2.Metodo', 2, 3, '3.Metodo'],
    ['it', '2 — Metodo', 2, 3, '3 — Metodo'],
    ['it', 'Risultati del capitolo 3', 3, 1, 'Risultati del capitolo 3'],
    ['it', 'Capitolo 2', 3, 1, 'Capitolo 2'],
    ['it', '2025 anni', 2025, 1, '2025 anni'],
    ['it', 'Capitolo 3a', 3, 1, 'Capitolo 3a'],
    ['it', 'Capitolone 3', 3, 1, 'Capitolone 3'],
    ['it', 'Quinto capitolo', 5, 25, 'Quinto capitolo'],
    ['es', 'Capítulo primero', 1, 3, 'Capítulo tercero'],
    ['es', 'Tercer capítulo', 3, 1, 'Primer capítulo'],
    ['es', 'Capítulo tercero', 3, 2, 'Capítulo segundo'],
    ['pt', 'Décimo primeiro capítulo', 11, 12, 'Décimo segundo capítulo'],
    ['ru', 'Четвертая глава', 4, 5, 'Пятая глава'],
    ['fr', 'Dix-septième chapitre', 17, 18, 'Dix-huitième chapitre'],
    ['de', 'Kapitel 2: Grundlagen', 2, 1, 'Kapitel 1: Grundlagen'],
    ['en-US', 'Chapter Two', 2, 1, 'Chapter Two'],
    ['en-US', 'CHAPTER SECOND', 2, 1, 'CHAPTER FIRST'],
    ['ar', 'الفصل 2', 2, 3, 'الفصل 3'],
  ])('%s: %j from %i to %i gives %j', (lang, title, from, to, expected) => {
    expect(renumberTitle(title, from, to, lang)).toBe(expected);
  });

  it('writes and reads ordinals and Roman numerals', () => {
    expect(ordinal(13, 'it')).toBe('tredicesimo');
    expect(ordinal(21, 'it')).toBeNull();
    expect([1, 4, 9, 14, 19, 39].map(toRoman)).toEqual(['I', 'IV', 'IX', 'XIV', 'XIX', 'XXXIX']);
    expect(readRoman('xiv')).toBe(14);
    expect(readRoman('IIII')).toBeNull();
    expect(readRoman('XL')).toBeNull();
  });

  it('moving the third numbered chapter to the front retitles the moved chapters only', () => {
    const before = [
      chapter('i', 'Introduzione', undefined, false),
      chapter('a', 'Capitolo 1'),
      chapter('b', 'Secondo capitolo', undefined, true),
      chapter('c', 'III. Risultati'),
      chapter('d', 'Discussione'),
    ];
    const after = [before[3], before[0], before[1], before[2], before[4]];
    expect(renumberChapterTitles(before, after, 'it').map((c) => c.title)).toEqual([
      'I. Risultati',
      'Introduzione',
      'Capitolo 2',
      'Terzo capitolo',
      'Discussione',
    ]);
    // Unchanged chapters keep their identity.
    expect(renumberChapterTitles(before, after, 'it')[4]).toBe(before[4]);
  });

  it('rewrites translated titles with the rules of their own language', () => {
    const before = [
      chapter('a', 'Capitolo 1'),
      { ...chapter('b', 'Capitolo 2'), translations: { en: { title: 'Chapter 2' }, zh: { title: '第二章' } } },
    ];
    const after = renumberChapterTitles(before, [before[1], before[0]], 'it');
    expect(after[0].title).toBe('Capitolo 1');
    expect(after[0].translations).toEqual({ en: { title: 'Chapter 1' }, zh: { title: '第一章' } });
  });

  it('switching a chapter to unnumbered renumbers the ones after it and keeps its own title', () => {
    const before = [chapter('a', 'Capitolo 1'), chapter('b', 'Capitolo 2'), chapter('c', 'Capitolo 3')];
    const after = [{ ...before[0], numbered: false }, before[1], before[2]];
    expect(renumberChapterTitles(before, after, 'it').map((c) => c.title)).toEqual(['Capitolo 1', 'Capitolo 1', 'Capitolo 2']);
  });
});

describe('sources in bulk', () => {
  it('keys by DOI, ISBN, else title and year', () => {
    expect(sourceKey({ doi: '10.1/ABC', isbn: 'x' })).toBe('10.1/abc');
    expect(sourceKey({ isbn: '978X' })).toBe('978x');
    expect(sourceKey({ title: 'Titolo', year: 2020 })).toBe('titolo|2020');
  });

  it('skips duplicates of the thesis and of the batch and puts the rest first in batch order', () => {
    const existing = [{ id: 'old', doi: '10.1/a' }];
    const { sources, added } = mergeSources(
      existing,
      [{ doi: '10.1/A' }, { title: 'B', year: 1 }, { title: 'b', year: '1' }, { isbn: 'c' }],
      5,
    );
    expect(added).toBe(2);
    expect(sources.map((s) => s.title ?? s.isbn ?? s.id)).toEqual(['B', 'c', 'old']);
    expect(sources[0]).toMatchObject({ createdAt: 5 });
  });
});

describe('languages', () => {
  it('keeps non-empty secondary languages other than the primary, once, at most nine', () => {
    expect(cleanSecondary('it', ['en', 'en', 'it', '', 'de'])).toEqual(['en', 'de']);
    expect(cleanSecondary('it', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'])).toHaveLength(9);
  });

  it('block hashes ignore ids, view markers and null attributes', () => {
    const a = { type: 'paragraph', attrs: { id: 'x', textAlign: null, src: 's' }, content: [text('ciao')] };
    const b = { content: [text('ciao')], type: 'paragraph' };
    expect(blockHash(a)).toBe(blockHash(b));
    expect(blockHash(a)).not.toBe(blockHash({ ...b, content: [text('Ciao')] }));
  });

  it('promoting English to reference and back restores the Italian text', () => {
    const itBlock = { type: 'paragraph', attrs: { id: 'b1' }, content: [text('Ciao')] };
    const untranslated = { type: 'paragraph', attrs: { id: 'b2' }, content: [text('Solo italiano')] };
    const base = thesisWith([
      {
        ...chapter('c', 'Capitolo', doc(itBlock, untranslated)),
        translations: {
          en: {
            title: 'Chapter',
            titleHash: 'h',
            titleManual: false,
            blocks: { b1: { nodes: [p('Hello')], hash: 'x', manual: false, engine: 'DeepL', at: 1 } },
          },
          de: {
            title: 'Kapitel',
            titleHash: 'h',
            titleManual: false,
            blocks: { b1: { nodes: [p('Hallo')], hash: 'x', manual: false, engine: 'DeepL', at: 1 } },
          },
        },
      },
    ]);
    const original: Thesis = {
      ...base,
      meta: { ...base.meta, title: 'Titolo', languages: { primary: 'it', secondary: ['en', 'de'] } },
      metaTranslations: { en: { title: { text: 'Title', hash: 'h', manual: false } } },
    };
    const english = promoteLanguage(original, 'en', 10);
    expect(english.meta.languages).toEqual({ primary: 'en', secondary: ['it', 'de'] });
    expect(english.meta.title).toBe('Title');
    expect(english.chapters[0].title).toBe('Chapter');
    expect(plainText(english.chapters[0].content)).toBe('Hello\nSolo italiano');
    expect(english.chapters[0].translations!.de.blocks!.b1.hash).toBe(blockHash(english.chapters[0].content.content[0]));
    const back = promoteLanguage(english, 'it', 20);
    expect(back.meta.title).toBe('Titolo');
    expect(back.chapters[0].title).toBe('Capitolo');
    expect(back.chapters[0].content).toEqual(original.chapters[0].content);
    expect(back.meta.languages).toEqual({ primary: 'it', secondary: ['en', 'de'] });
  });
});
