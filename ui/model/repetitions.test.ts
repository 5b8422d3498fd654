import { describe, expect, it } from 'vitest';
import { findRepetitions, sentenceRanges, type RepetitionBlock } from './repetitions';

/** A text block whose characters sit at consecutive document positions from `start`. */
function block(text: string, start = 1): RepetitionBlock {
  return { text, positions: Array.from({ length: text.length }, (_, i) => start + i) };
}

/** Blocks laid out one after the other, as in a document (two positions between blocks). */
function blocks(...texts: string[]): RepetitionBlock[] {
  let pos = 1;
  return texts.map((text) => {
    const b = block(text, pos);
    pos += text.length + 2;
    return b;
  });
}

/** "il" repeated: a stop word, so it advances the word index and is never flagged itself. */
const gap = (words: number) => Array.from({ length: words }, () => 'il').join(' ');

/** Words placed at given word indexes, the rest filled with stop words. */
function placed(word: string, indexes: number[]): string {
  const total = Math.max(...indexes) + 1;
  const words = Array.from({ length: total }, (_, i) => (indexes.includes(i) ? word : 'il'));
  return words.join(' ');
}

/** The word indexes of the highlighted occurrences of `key`. */
function markedIndexes(text: string, key: string): number[] {
  const { marks } = findRepetitions([block(text, 0)], 'it');
  const starts = new Set(marks.filter((m) => m.kind === 'word' && m.key === key).map((m) => m.from));
  const indexes: number[] = [];
  let index = 0;
  for (const match of text.matchAll(/\S+/g)) {
    if (starts.has(match.index)) indexes.push(index);
    index++;
  }
  return indexes;
}

describe('word repetitions', () => {
  it.each([
    { name: 'five occurrences far apart are all highlighted', at: [0, 100, 200, 300, 400], marked: [0, 100, 200, 300, 400] },
    { name: 'four occurrences far apart are not', at: [0, 100, 200, 300], marked: [] },
    { name: 'two 40 words apart are both highlighted', at: [0, 40], marked: [0, 40] },
    { name: 'two 41 words apart are not', at: [0, 41], marked: [] },
    { name: 'a run of three within 60 words of its first', at: [0, 45, 60], marked: [0, 45, 60] },
    { name: 'the third 61 words after the first leaves the first out', at: [0, 45, 61], marked: [45, 61] },
    { name: 'only the close pair of three', at: [0, 100, 130], marked: [100, 130] },
  ])('$name', ({ at, marked }) => {
    expect(markedIndexes(placed('analisi', at), 'analisi')).toEqual(marked);
  });

  it('marks carry the range, the written form and the total count of the key', () => {
    const text = `Analisi ${gap(10)} analisi`;
    const { marks, counts } = findRepetitions([block(text, 10)], 'it');
    expect(marks).toEqual([
      { from: 10, to: 17, kind: 'word', key: 'analisi', surface: 'Analisi', count: 2 },
      { from: 10 + text.length - 7, to: 10 + text.length, kind: 'word', key: 'analisi', surface: 'analisi', count: 2 },
    ]);
    expect(counts.get('analisi')).toBe(2);
  });

  it('never flags stop words, short words, capitals-only names or words with digits', () => {
    const text = ['della', 'che', 'the', 'UNESCO', 'abc', 'covid19', 'dell’analisi'].map((w) => `${w} ${w} ${w} ${w} ${w}`).join(' ');
    const keys = new Set(findRepetitions([block(text)], 'it').marks.map((m) => m.key));
    expect([...keys]).toEqual(["dell'analisi"]);
  });

  it('counts the word index across the blocks of the chapter', () => {
    const near = findRepetitions(blocks(`metodo ${gap(30)}`, `${gap(9)} metodo`), 'it').marks;
    const far = findRepetitions(blocks(`metodo ${gap(30)}`, `${gap(10)} metodo`), 'it').marks;
    expect(near.map((m) => m.key)).toEqual(['metodo', 'metodo']);
    expect(far).toEqual([]);
  });

  it('keeps only words whose range maps to the document, but counts the others for distances', () => {
    const text = `metodo ${gap(3)} metodo ${gap(3)} metodo`;
    const b = block(text);
    const positions = [...b.positions];
    positions[text.lastIndexOf('metodo') + 2] = -1;
    const { marks } = findRepetitions([{ text, positions }], 'it');
    expect(marks.map((m) => m.from)).toEqual([1, 1 + text.indexOf('metodo', 1)]);
  });

  it('segments Chinese and Japanese into words and ignores one-character words', () => {
    const zh = findRepetitions([block('我们的研究表明，研究方法很重要。研究')], 'zh').marks;
    expect(zh.map((m) => m.surface)).toEqual(['研究', '研究', '研究']);
    const ja = findRepetitions([block('この研究では研究方法を説明する。')], 'ja-JP').marks;
    expect(ja.map((m) => [m.key, m.count])).toEqual([
      ['研究', 2],
      ['研究', 2],
    ]);
  });
});

describe('sentence repetitions', () => {
  // Content words of eight or more letters, none a stop word.
  const w = (n: number) => `parola${String.fromCharCode(97 + n)}`;
  const sentence = (ids: number[]) => `${ids.map(w).join(' ')}.`;

  it.each([
    { name: 'sharing 6 of 8 distinct words (0.75)', a: [0, 1, 2, 3, 4, 5, 6], b: [0, 1, 2, 3, 4, 5, 7], grouped: true },
    { name: 'similarity 0.6 exactly (6 of 10)', a: [0, 1, 2, 3, 4, 5, 6, 7], b: [0, 1, 2, 3, 4, 5, 8, 9], grouped: true },
    { name: 'similarity just below 0.6 (6 of 11)', a: [0, 1, 2, 3, 4, 5, 6, 7, 10], b: [0, 1, 2, 3, 4, 5, 8, 9], grouped: false },
    { name: 'sentences under five words are ignored', a: [0, 1, 2, 3], b: [0, 1, 2, 3], grouped: false },
  ])('$name', ({ a, b, grouped }) => {
    const first = sentence(a);
    const text = `${first} E ${sentence(b)}`;
    const phrases = findRepetitions([block(text, 1)], 'it').marks.filter((m) => m.kind === 'phrase');
    if (!grouped) return expect(phrases).toEqual([]);
    expect(phrases).toEqual([
      { from: 1, to: 1 + first.length, kind: 'phrase', key: 'p0', surface: first, count: 2 },
      { from: 1 + first.length + 1, to: 1 + text.length, kind: 'phrase', key: 'p0', surface: `E ${sentence(b)}`, count: 2 },
    ]);
  });

  it('joins later sentences to the group of the first and numbers groups by their first sentence', () => {
    const a = sentence([0, 1, 2, 3, 4, 5]);
    const other = sentence([10, 11, 12, 13, 14]);
    const phrases = findRepetitions(blocks(a, other, `${a} ${other}`, a), 'it').marks.filter((m) => m.kind === 'phrase');
    expect(phrases.map((m) => [m.key, m.count])).toEqual([
      ['p0', 3],
      ['p1', 2],
      ['p0', 3],
      ['p1', 2],
      ['p0', 3],
    ]);
  });

  it('compares only the first 500 sentences', () => {
    // 499 sentences of five words each, no two sharing a word.
    const tag = (i: number) => String.fromCharCode(97 + (i % 26), 97 + Math.floor(i / 26));
    const filler = Array.from({ length: 499 }, (_, i) => `${['uno', 'due', 'tre', 'quattro', 'cinque'].map((n) => n + tag(i)).join(' ')}.`);
    const a = sentence([0, 1, 2, 3, 4, 5]);
    const within = findRepetitions(blocks(a, ...filler.slice(0, 498), a), 'it').marks.filter((m) => m.kind === 'phrase');
    const beyond = findRepetitions(blocks(a, ...filler, a), 'it').marks.filter((m) => m.kind === 'phrase');
    expect(within).toHaveLength(2);
    expect(beyond).toEqual([]);
  });

  it.each([
    ['Prima frase. Seconda frase!  Terza? Fine', ['Prima frase. ', 'Seconda frase!  ', 'Terza? ', 'Fine']],
    ['Disse: «Basta.» Poi uscì (davvero.) Ecco…', ['Disse: «Basta.» ', 'Poi uscì (davvero.) ', 'Ecco…']],
    ['Il 3.5 per cento. Poi', ['Il 3.5 per cento. ', 'Poi']],
    ['第一句。第二句！第三句', ['第一句。', '第二句！', '第三句']],
  ])('cuts %j into sentences', (text, expected) => {
    expect(sentenceRanges(text).map(([a, b]) => text.slice(a, b))).toEqual(expected);
  });
});
