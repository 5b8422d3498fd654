// A large generated thesis for the benchmarks: about 300 pages (100,000 words) in 12
// chapters with 300 footnotes, 200 citations, 40 figures and 20 MB of images. The same
// seed always gives the same thesis, apart from its random ids.
import { newThesis } from '../ui/model/thesis';
import type { Chapter, ContentNode, ImageRecord, Source, Thesis } from '../ui/model/types';

export interface GeneratedCounts {
  words: number;
  chapters: number;
  footnotes: number;
  citations: number;
  figures: number;
  imageBytes: number;
}

export const targetCounts: GeneratedCounts = {
  words: 100_000,
  chapters: 12,
  footnotes: 300,
  citations: 200,
  figures: 40,
  imageBytes: 20 * 1024 * 1024,
};

const vocabulary = (
  'la tesi analizza il rapporto tra città mobilità sostenibile e qualità della vita urbana nelle aree ' +
  'metropolitane italiane attraverso una ricerca empirica condotta con interviste questionari e ' +
  'osservazione diretta dei comportamenti di spostamento quotidiano perché già più però così ' +
  'infrastrutture ciclabili trasporto pubblico locale politiche pubbliche partecipazione dei cittadini ' +
  'risultati mostrano che la percezione di sicurezza incide in modo significativo sulle scelte modali'
).split(' ');

/** A small deterministic generator (mulberry32). */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

let counter = 0;
const id = (prefix: string) => `${prefix}${(counter++).toString(36).padStart(10 - prefix.length, '0')}`.slice(0, 10);

function sentence(next: () => number, words: number): string {
  const parts: string[] = [];
  for (let i = 0; i < words; i++) parts.push(vocabulary[Math.floor(next() * vocabulary.length)]);
  const text = parts.join(' ');
  return `${text[0].toUpperCase()}${text.slice(1)}.`;
}

/** A base64 data URL of `bytes` random bytes standing for a compressed image. */
function imageData(next: () => number, bytes: number): string {
  const data = Buffer.alloc(bytes);
  for (let i = 0; i < bytes; i += 4) data.writeUInt32LE(Math.floor(next() * 0xffffffff), Math.min(i, bytes - 4));
  data.set([0xff, 0xd8, 0xff, 0xe0]); // a JPEG start, for what it is worth
  return `data:image/jpeg;base64,${data.toString('base64')}`;
}

/** Generates the benchmark thesis. `scale` shrinks it for quick checks (1 = full size). */
export function generateThesis(scale = 1, seed = 2025): Thesis {
  const next = random(seed);
  const counts = {
    words: Math.round(targetCounts.words * scale),
    chapters: targetCounts.chapters,
    footnotes: Math.round(targetCounts.footnotes * scale),
    citations: Math.round(targetCounts.citations * scale),
    figures: Math.max(1, Math.round(targetCounts.figures * scale)),
    imageBytes: Math.round(targetCounts.imageBytes * scale),
  };
  const base = newThesis({
    title: 'La mobilità dolce nelle città italiane',
    author: 'Giulia Bianchi',
    languages: { primary: 'it', secondary: [] },
  });

  const sources: Source[] = Array.from({ length: 80 }, (_, i) => ({
    id: id('s'),
    createdAt: 1_700_000_000_000 + i,
    type: i % 3 === 0 ? 'article' : 'book',
    authors: [{ family: `Rossi${i}`, given: 'Mario' }, ...(i % 4 === 0 ? [{ family: 'Verdi', given: 'Anna' }] : [])],
    editors: [],
    title: sentence(next, 6),
    container: i % 3 === 0 ? 'Rivista di studi urbani' : '',
    publisher: 'Il Mulino',
    place: 'Bologna',
    year: String(1990 + (i % 30)),
    pages: `${10 + i}-${30 + i}`,
  }));

  const perImage = Math.floor(counts.imageBytes / counts.figures);
  const images: ImageRecord[] = Array.from({ length: counts.figures }, (_, i) => ({
    id: id('i'),
    addedAt: 1_700_000_000_000 + i,
    name: `figura-${i + 1}.jpg`,
    src: imageData(next, perImage),
    width: 1600,
    height: 1200,
    license: 'CC BY 4.0',
    author: 'Giulia Bianchi',
    sourceUrl: '',
    licenseUrl: '',
    licenseVerified: false,
  }));

  // Spread words, notes, citations and figures evenly over the chapters' paragraphs.
  const paragraphWords = 120;
  const paragraphs = Math.ceil(counts.words / paragraphWords);
  const perChapter = Math.ceil(paragraphs / counts.chapters);
  const every = (total: number) => (total > 0 ? paragraphs / total : Infinity);
  let footnotes = 0;
  let citations = 0;
  let figures = 0;
  let paragraphIndex = 0;
  const chapters: Chapter[] = [];
  for (let c = 0; c < counts.chapters; c++) {
    const content: ContentNode[] = [];
    for (let p = 0; p < perChapter && paragraphIndex < paragraphs; p++, paragraphIndex++) {
      if (p % 12 === 0)
        content.push({
          type: 'heading',
          attrs: { level: p % 24 === 0 ? 2 : 3, id: id('h') },
          content: [{ type: 'text', text: sentence(next, 5) }],
        });
      const inline: ContentNode[] = [{ type: 'text', text: sentence(next, paragraphWords / 2) + ' ' }];
      while (footnotes < counts.footnotes && paragraphIndex >= footnotes * every(counts.footnotes)) {
        inline.push({ type: 'footnote', attrs: { id: id('n'), text: sentence(next, 10) } });
        footnotes++;
      }
      while (citations < counts.citations && paragraphIndex >= citations * every(counts.citations)) {
        inline.push({
          type: 'cite',
          attrs: { id: id('c'), sourceId: sources[citations % sources.length].id, locator: String(citations + 1) },
        });
        citations++;
      }
      inline.push({ type: 'text', text: ' ' + sentence(next, paragraphWords / 2), marks: p % 7 === 0 ? [{ type: 'italic' }] : undefined });
      content.push({ type: 'paragraph', content: inline.map(dropUndefined) });
      if (figures < counts.figures && paragraphIndex >= figures * every(counts.figures)) {
        content.push({
          type: 'figure',
          attrs: { id: id('f'), imageId: images[figures].id, caption: `Figura ${figures + 1}: ${sentence(next, 6)}`, width: 80 },
        });
        figures++;
      }
    }
    chapters.push({
      id: id('k'),
      title: c === 0 ? 'Introduzione' : c === counts.chapters - 1 ? 'Conclusioni' : `Capitolo ${c}: ${sentence(next, 4)}`,
      numbered: c !== 0 && c !== counts.chapters - 1,
      content: { type: 'doc', content },
    });
  }
  return { ...base, chapters, sources, images };
}

function dropUndefined(node: ContentNode): ContentNode {
  const out: ContentNode = { type: node.type };
  if (node.attrs) out.attrs = node.attrs;
  if (node.content) out.content = node.content;
  if (node.text !== undefined) out.text = node.text;
  if (node.marks) out.marks = node.marks;
  return out;
}
