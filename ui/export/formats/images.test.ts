import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { randomBytes } from 'node:crypto';
import { exportEpub } from '../epub/epub';
import { buildExportView } from '../exportview';
import { exportOdt } from '../odt/odt';
import { sampleThesis } from '../testing/sample';
import { decodeBase64, ImageStore, imageSize } from './images';
import { dropDanglingLinks } from './links';
import { xmlSafe } from './xml';

const bytes = (...values: number[]) => Uint8Array.from(values);

describe('image sizes from file headers', () => {
  const png = decodeBase64('iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAEklEQVR42mP8z8DwnwEIGGEMAFTxBP3gnB8HAAAAAElFTkSuQmCC');
  // SOI, an APP0 segment of 16 bytes, a DHT segment (C4, never a frame), then SOF2 with 256 × 512.
  const jpeg = bytes(
    0xff,
    0xd8,
    0xff,
    0xe0,
    0,
    16,
    ...Array.from({ length: 14 }, () => 0),
    0xff,
    0xc4,
    0,
    4,
    0,
    0,
    0xff,
    0xc2,
    0,
    17,
    8,
    1,
    0,
    2,
    0,
    3,
  );
  const svg = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 220"><rect/></svg>');
  it.each([
    ['PNG', png, 'image/png', { width: 3, height: 2 }],
    ['GIF', bytes(0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 2, 0, 1, 0), 'image/gif', { width: 2, height: 1 }],
    ['JPEG after a DHT marker', jpeg, 'image/jpeg', { width: 512, height: 256 }],
    ['SVG view box', svg, 'image/svg+xml', { width: 400, height: 220 }],
    ['truncated PNG', png.subarray(0, 20), 'image/png', null],
    ['SVG without a view box', new TextEncoder().encode('<svg width="10"/>'), 'image/svg+xml', null],
    ['WebP', bytes(0x52, 0x49, 0x46, 0x46), 'image/webp', null],
  ])('%s', (_, data, mime, size) => {
    expect(imageSize(data, mime)).toEqual(size);
  });
});

describe('image store', () => {
  it('keeps one file for identical images and numbers the others in order', () => {
    const store = new ImageStore();
    const a = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const svg = 'data:image/svg+xml;charset=utf-8,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%2F%3E';
    expect(store.add(a)?.name).toBe('img-1.png');
    expect(store.add(` ${a}`)?.name).toBe('img-1.png');
    expect(store.add(svg)?.name).toBe('img-2.svg');
    expect(new TextDecoder().decode(store.images[1].bytes)).toBe('<svg xmlns="http://www.w3.org/2000/svg"/>');
    expect(store.add('data:image/jpg;base64,/9j/4AAQ')?.name).toBe('img-3.jpg');
    expect(store.add('https://example.org/a.png')).toBeNull();
    expect(store.add('data:text/html,<b>')).toBeNull();
    expect(store.images).toHaveLength(3);
  });
});

describe('XML-safe text and internal links', () => {
  it.each([
    ['control characters', 'a\u0000b\u0007c\u001fd', 'abcd'],
    ['tab, line feed and carriage return kept', 'a\tb\nc\rd', 'a\tb\nc\rd'],
    ['lone surrogates', 'x\ud83dy\ude00z', 'xyz'],
    ['a surrogate pair kept', 'x😀y', 'x😀y'],
    ['non-characters', 'a\ufffeb\uffffc', 'abc'],
  ])('%s', (_, input, output) => {
    expect(xmlSafe(input)).toBe(output);
  });

  it('drops the target of a link to an anchor the document does not hold', () => {
    expect(
      dropDanglingLinks('<p id="a"><a href="#a">x</a><a class="gx-cite" href="#bib-gone">y</a><a href="https://e.org/#z">z</a></p>'),
    ).toBe('<p id="a"><a href="#a">x</a><a class="gx-cite">y</a><a href="https://e.org/#z">z</a></p>');
  });
});

describe('a 20 MB photograph in ten figures', () => {
  // A PNG header (2400 × 1800) followed by 20 MB that do not compress, like a photograph's.
  const header = Buffer.from('89504e470d0a1a0a0000000d49484452000009600000070808020000000000000000', 'hex');
  const photo = { data: Buffer.concat([header, randomBytes(20 * 1024 * 1024)]) };
  const src = `data:image/png;base64,${photo.data.toString('base64')}`;
  const thesis = sampleThesis();
  const figures = Array.from({ length: 10 }, (_, i) => ({
    type: 'figure',
    attrs: { id: `bigFig000${i}`, src, caption: `Foto ${i}`, width: 100 },
  }));
  const big = { ...thesis, chapters: [{ id: 'chBig00001', title: 'Foto', content: { type: 'doc' as const, content: figures } }] };
  const view = buildExportView(big, null, 'web');

  it.each([
    ['EPUB', () => exportEpub(view), 'OEBPS/images/img-1.png'],
    ['ODT', () => exportOdt(view), 'Pictures/img-1.png'],
  ])(
    '%s stores it once, byte for byte',
    async (_, exporter, path) => {
      const zip = await JSZip.loadAsync(await exporter());
      const pictures = Object.keys(zip.files).filter((name) => /(images|Pictures)\//.test(name));
      expect(pictures).toEqual([path]);
      const stored = await zip.file(path)!.async('uint8array');
      expect(stored.length).toBe(photo.data.length);
      expect(Buffer.from(stored).equals(photo.data)).toBe(true);
    },
    120_000,
  );
});
