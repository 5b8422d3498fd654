// A large generated thesis for the benchmarks: about 300 pages (100,000 words) in 12
// chapters with 300 footnotes, 200 citations, 40 figures and 20 MB of PNG images. The same
// seed always gives the same thesis, apart from its random ids.
import { crc32, deflateSync } from 'node:zlib';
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

/** A PNG chunk: length, type, data and the CRC of type and data. */
function pngChunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

/**
 * A real RGB PNG of about `bytes` bytes, 4:3. Its pixels are noise, which does not
 * compress (like a photograph), so the file keeps the size asked for.
 */
export function pngImage(next: () => number, bytes: number): { data: Buffer; width: number; height: number } {
  const width = Math.max(4, Math.floor(Math.sqrt((bytes * 4) / 9)));
  const height = Math.max(3, Math.floor((width * 3) / 4));
  const stride = width * 3 + 1;
  const raw = Buffer.alloc(stride * height);
  const words = new Uint32Array(Math.ceil((stride - 1) / 4));
  const row = Buffer.from(words.buffer, 0, stride - 1);
  for (let y = 0; y < height; y++) {
    // Filter byte 0 (none) starts each row; the row is random bytes, a word at a time.
    for (let k = 0; k < words.length; k++) words[k] = next() * 0x100000000;
    row.copy(raw, y * stride + 1);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits per channel, RGB, deflate, no interlace
  const data = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(raw, { level: 1 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
  return { data, width, height };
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
  const images: ImageRecord[] = Array.from({ length: counts.figures }, (_, i) => {
    const png = pngImage(next, perImage);
    return {
      id: id('i'),
      addedAt: 1_700_000_000_000 + i,
      name: `figura-${i + 1}.png`,
      src: `data:image/png;base64,${png.data.toString('base64')}`,
      width: png.width,
      height: png.height,
      license: 'CC BY 4.0',
      author: 'Giulia Bianchi',
      sourceUrl: '',
      licenseUrl: '',
      licenseVerified: false,
    };
  });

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
