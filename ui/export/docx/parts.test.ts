// The small pieces of the Word export that other readers must accept as they are: text made
// safe for XML, bookmark names, image headers and the QR code PNG files.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { qrMatrix } from '../qr';
import { decodeDataUrl, imageSize, prepareImage, type ImageType } from './images';
import { qrPng } from './qrpng';
import { bookmarkName, pageGeometry } from './units';
import { oneLine, xmlSafe } from './xmltext';

const dir = mkdtempSync(join(tmpdir(), 'velmar-docx-parts-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('text for XML', () => {
  it.each([
    ['plain text', 'Città lenta', 'Città lenta'],
    ['control characters dropped', 'a\u0000b\u0007c\u000bd\u001fe', 'abcde'],
    ['tab and line breaks kept', 'a\tb\nc\r\nd', 'a\tb\nc\r\nd'],
    ['non-characters dropped', 'a\uFFFEb\uFFFFc', 'abc'],
    ['lone high surrogate replaced', 'a\uD83Db', 'a\uFFFDb'],
    ['lone low surrogate replaced', 'a\uDE00b', 'a\uFFFDb'],
    ['surrogate pair kept', 'a😀b', 'a😀b'],
    ['high surrogate at the end', 'fine\uD800', 'fine\uFFFD'],
  ])('%s', (_, input, expected) => {
    expect(xmlSafe(input)).toBe(expected);
  });

  it('joins lines for single-line places', () => {
    expect(oneLine('Titolo\ncon\t\ta capo\u0001')).toBe('Titolo con a capo');
  });
});

describe('units', () => {
  it.each([
    ['sec0000001', 'g_sec0000001'],
    ['a-b.c d', 'g_a_b_c_d'],
    ['bib_' + 'x'.repeat(60), 'g_bib_' + 'x'.repeat(34)],
    ['città', 'g_citt_'],
  ])('names the bookmark of %s', (id, name) => {
    expect(bookmarkName(id)).toBe(name);
  });

  it('sets up the page in twips from the layout in centimetres', () => {
    const b5 = pageGeometry({ paper: 'B5', marginTop: 2, marginBottom: 3, marginInner: 3.5, marginOuter: 2 });
    expect(b5).toMatchObject({ width: 9979, height: 14175, top: 1134, bottom: 1701, inner: 1985, outer: 1134, header: 473, footer: 709 });
    expect(b5.textWidth).toBe(Math.round((17.6 - 5.5) * 567));
  });
});

describe('images', () => {
  it.each(['png', 'jpg', 'gif', 'bmp'] as ImageType[])('reads the size of a %s file ImageMagick wrote', async (type) => {
    const path = join(dir, `image.${type}`);
    execFileSync('convert', ['-size', '37x23', 'xc:#3366cc', path]);
    const data = new Uint8Array(readFileSync(path));
    expect(imageSize(data, type)).toEqual({ width: 37, height: 23 });
    const mime = type === 'jpg' ? 'jpeg' : type;
    const prepared = await prepareImage(`data:image/${mime};base64,${Buffer.from(data).toString('base64')}`);
    expect(prepared).toMatchObject({ type, width: 37, height: 23 });
  });

  it('leaves out what it cannot read without a drawer, and sizes unreadable headers at 800 × 600', async () => {
    expect(decodeDataUrl('data:image/svg+xml,<svg/>')).toBeNull();
    expect(await prepareImage('data:image/svg+xml,<svg/>')).toBeNull();
    expect(await prepareImage('https://example.org/a.png')).toBeNull();
    expect(await prepareImage('data:image/png;base64,AAAA')).toMatchObject({ width: 800, height: 600 });
    expect(await prepareImage('https://example.org/a.png', async () => null)).toBeNull();
    expect(await prepareImage('x', async () => ({ png: new Uint8Array([1]), width: 0, height: 5 }))).toMatchObject({
      width: 800,
      height: 5,
    });
  });
});

describe('QR code PNG', () => {
  it('draws every module of the code, as ImageMagick decodes the file', () => {
    const address = 'https://www.openstreetmap.org/about';
    const path = join(dir, 'qr.png');
    writeFileSync(path, qrPng(address));
    expect(execFileSync('identify', ['-format', '%w %h %m', path], { encoding: 'utf8' })).toBe('360 360 PNG');
    const gray = execFileSync('convert', [path, '-depth', '8', 'gray:-']);
    const matrix = qrMatrix(address);
    const modules = matrix.length + 4;
    const cell = 360 / modules;
    for (let row = -2; row < matrix.length + 2; row++)
      for (let col = -2; col < matrix.length + 2; col++) {
        const x = Math.floor((col + 2 + 0.5) * cell);
        const y = Math.floor((row + 2 + 0.5) * cell);
        const dark = row >= 0 && col >= 0 && row < matrix.length && col < matrix.length && matrix[row][col];
        expect(gray[y * 360 + x], `module ${row},${col}`).toBe(dark ? 0 : 255);
      }
  });
});
