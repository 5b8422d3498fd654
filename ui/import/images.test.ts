// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { BudgetExceeded } from './budgets';
import { headerSize, imageMime } from './imageheader';
import { adjustPixels, clampCrop, presetCrop } from './imageedit';
import { decodeDataAddress, fittedSize, prepareImage, type ImageCodec } from './images';
import { creditLine, imageCredit, normalizeLicence } from './licences';
import { foundImage, searchAddress, searchImages } from './openverse';
import { run, tempDir } from './testing/outside';

const png = (width: number, height: number) => {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  return bytes;
};

/** Records what it was asked to encode and returns fixed bytes. */
function recordingCodec() {
  const calls: Array<{ size: { width: number; height: number }; outMime: string; quality: number }> = [];
  const codec: ImageCodec = {
    size: async () => ({ width: 1, height: 1 }),
    encode: async (_bytes, _mime, size, outMime, quality) => {
      calls.push({ size, outMime, quality });
      return new Uint8Array([1, 2, 3]);
    },
  };
  return { codec, calls };
}

describe('images entering the library', () => {
  it('reads the author from EXIF Artist, else from the XMP creators (written by exiftool)', async () => {
    const dir = tempDir();
    const both = join(dir, 'both.jpg');
    const xmp = join(dir, 'xmp.jpg');
    run('convert', ['-size', '64x48', 'xc:orange', both]);
    run('convert', ['-size', '64x48', 'xc:teal', xmp]);
    run('exiftool', ['-q', '-overwrite_original', '-Artist=Maria Rossi', '-XMP-dc:Creator=Luca Bianchi', both]);
    run('exiftool', ['-q', '-overwrite_original', '-XMP-dc:Creator=Luca Bianchi', '-XMP-dc:Creator+=Anna Verdi', xmp]);
    const first = await prepareImage('Piazza.JPG', new Uint8Array(readFileSync(both)), null, null);
    expect(first).toMatchObject({
      name: 'Piazza',
      author: 'Maria Rossi',
      width: 64,
      height: 48,
      license: 'unknown',
      licenseVerified: false,
    });
    expect(first.src).toMatch(/^data:image\/jpeg;base64,\/9j\//);
    expect((await prepareImage('b.jpg', new Uint8Array(readFileSync(xmp)), 'image/jpeg', null)).author).toBe('Luca Bianchi, Anna Verdi');
  }, 60_000);

  it('refuses a header claiming 65,535 × 65,535 pixels before decoding anything', async () => {
    const error = await prepareImage('enorme.png', png(65535, 65535), 'image/png', null).catch((e: Error) => e);
    expect(error).toBeInstanceOf(BudgetExceeded);
    expect((error as Error).message).toBe('l’immagine supera il limite di 50 megapixel');
  });

  it('scales large images to 2400 pixels: PNG stays PNG, the rest becomes JPEG at 0.9', async () => {
    const { codec, calls } = recordingCodec();
    const big = await prepareImage('grande.png', png(4000, 3000), 'image/png', codec);
    expect(big).toMatchObject({ width: 2400, height: 1800, src: 'data:image/png;base64,AQID' });
    const dir = tempDir();
    run('convert', ['-size', '4000x3000', 'xc:gray', join(dir, 'foto.jpg')]);
    const jpeg = await prepareImage('foto.jpg', new Uint8Array(readFileSync(join(dir, 'foto.jpg'))), null, codec);
    expect(jpeg).toMatchObject({ width: 2400, height: 1800, src: 'data:image/jpeg;base64,AQID' });
    expect(calls.map((c) => [c.outMime, c.quality])).toEqual([
      ['image/png', 0.9],
      ['image/jpeg', 0.9],
    ]);
    expect(fittedSize({ width: 1000, height: 2400 })).toEqual({ width: 1000, height: 2400 });
  }, 60_000);

  it('strips scripts and handlers from SVG images and keeps their size', async () => {
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><script>alert(1)</script><rect width="10" height="10" onload="alert(2)"/><a href="javascript:alert(3)"><circle r="4"/></a></svg>';
    const image = await prepareImage('disegno.svg', new TextEncoder().encode(svg), 'image/svg+xml', null);
    const text = new TextDecoder().decode(decodeDataAddress(image.src)!.bytes);
    expect(text).not.toMatch(/script|onload|javascript/);
    expect(text).toContain('<rect');
    expect(image).toMatchObject({ width: 120, height: 80 });
  });

  it('fails with "Immagine non leggibile" for bytes that are no image', async () => {
    await expect(prepareImage('x.png', new TextEncoder().encode('non è un’immagine'), null, null)).rejects.toThrow(
      'Immagine non leggibile',
    );
  });

  it.each([
    ['foto.JPEG', undefined, 'image/jpeg'],
    ['a.svg', '', 'image/svg+xml'],
    ['senza', 'image/webp', 'image/webp'],
    ['x.tiff', null, 'image/png'],
  ])('takes the type of %s (%s) as %s', (name, type, expected) => {
    expect(imageMime(name, type)).toBe(expected);
  });

  it('reads the size from GIF, BMP and JPEG headers', () => {
    const dir = tempDir();
    for (const ext of ['gif', 'bmp', 'jpg', 'webp']) run('convert', ['-size', '37x21', 'xc:red', join(dir, `a.${ext}`)]);
    for (const ext of ['gif', 'bmp', 'jpg', 'webp']) {
      expect(headerSize(new Uint8Array(readFileSync(join(dir, `a.${ext}`))), imageMime(`a.${ext}`))).toEqual({ width: 37, height: 21 });
    }
  }, 60_000);
});

describe('licences and credits', () => {
  it.each([
    ['CC BY-SA', 'by-sa'],
    ['cc-by', 'by'],
    ['cc0', 'cc0'],
    ['CC0', 'cc0'],
    ['zero', 'cc0'],
    ['publicdomain', 'pdm'],
    ['Public Domain', 'pdm'],
    ['pdm', 'pdm'],
    ['by-nc-nd', 'by-nc-nd'],
    ['sampling+', 'unknown'],
    ['', 'unknown'],
  ])('normalises %j to %s', (name, id) => {
    expect(normalizeLicence(name)).toBe(id);
  });

  it.each([
    [{ license: 'own', author: 'Io', sourceUrl: 'https://x.org' }, ''],
    [{ license: 'by-sa', author: 'Ada Neri', sourceUrl: 'https://www.flickr.com/photos/1' }, 'Ada Neri, CC BY-SA, via flickr.com'],
    [{ license: 'unknown', author: '', sourceUrl: 'https://commons.wikimedia.org/x' }, 'via commons.wikimedia.org'],
    [{ license: 'cc0', author: '', sourceUrl: 'non un indirizzo' }, 'CC0'],
    [{ license: 'permission', author: 'Studio Blu', sourceUrl: '' }, 'Studio Blu, Permesso'],
  ])('credits %j as %j', (image, expected) => {
    expect(creditLine(image)).toBe(expected);
  });

  it('gives figures a badge by the licence level', () => {
    const base = {
      id: 'i',
      addedAt: 0,
      name: 'n',
      src: '',
      width: 1,
      height: 1,
      author: '',
      sourceUrl: '',
      licenseUrl: '',
      licenseVerified: false,
    };
    expect(imageCredit({ ...base, license: 'by-nd' })?.badgeClass).toBe('licence-warn');
    expect(imageCredit({ ...base, license: 'unknown' })?.badgeClass).toBe('licence-bad');
    expect(imageCredit({ ...base, license: 'own' })).toBeUndefined();
  });
});

describe('the image editor’s arithmetic', () => {
  it.each([
    ['brightness', { brightness: 50, contrast: 0, saturation: 0, blackWhite: false }, [100, 150, 200], [228, 255, 255]],
    ['contrast', { brightness: 0, contrast: 50, saturation: 0, blackWhite: false }, [100, 128, 200], [86, 128, 235]],
    ['black and white', { brightness: 0, contrast: 0, saturation: 0, blackWhite: true }, [255, 0, 0], [54, 54, 54]],
    ['desaturated', { brightness: 0, contrast: 0, saturation: -100, blackWhite: false }, [0, 0, 255], [18, 18, 18]],
    ['saturated', { brightness: 0, contrast: 0, saturation: 100, blackWhite: false }, [120, 100, 100], [136, 96, 96]],
  ])('%s', (_name, adjustments, rgb, expected) => {
    const data = new Uint8ClampedArray([...rgb, 255]);
    adjustPixels(data, adjustments);
    expect(Array.from(data)).toEqual([...expected, 255]);
  });

  it('centres the largest box of a ratio and keeps crops of at least 5 %', () => {
    expect(presetCrop(1, 400, 200)).toEqual({ x: 0.25, y: 0, w: 0.5, h: 1 });
    expect(presetCrop(16 / 9, 1600, 1200)).toEqual({ x: 0, y: 0.125, w: 1, h: 0.75 });
    expect(clampCrop({ x: 0.99, y: -0.2, w: 0.01, h: 2 })).toEqual({ x: 0.95, y: 0, w: 0.05, h: 1 });
  });
});

describe('the free-image search', () => {
  it.each([
    ['modification', '&license_type=modification'],
    ['commercial', '&license_type=commercial%2Cmodification'],
    ['all', ''],
  ] as const)('asks for %s licences', (use, expected) => {
    expect(searchAddress(' Colosseo ', 2, use, 'https://x/')).toBe(`https://x/?q=Colosseo&page_size=20&page=2&mature=false${expected}`);
  });

  it('reads the answer of a service speaking the Openverse protocol', async () => {
    const { createServer } = await import('node:http');
    const asked: string[] = [];
    const server = createServer((req, res) => {
      asked.push(req.url ?? '');
      const results = Array.from({ length: 20 }, (_, i) => ({
        id: `r${i}`,
        title: i === 0 ? 'Colosseo al tramonto' : '',
        creator: i === 0 ? 'Ada Neri' : '',
        url: i === 1 ? 'javascript:alert(1)' : `https://live.staticflickr.com/${i}.jpg`,
        thumbnail: 'https://api.openverse.org/thumb.jpg',
        foreign_landing_url: 'https://www.flickr.com/photos/1',
        license: i === 0 ? 'by-sa' : 'cc0',
        license_version: i === 0 ? '2.0' : '1.0',
        license_url: i === 0 ? 'https://creativecommons.org/licenses/by-sa/2.0/' : '',
        source: 'flickr',
      }));
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify({ result_count: 40, results }));
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${(server.address() as { port: number }).port}/v1/images/`;
    try {
      const fetchJson = async (address: string) => (await fetch(address)).json();
      const page = await searchImages('Colosseo', 1, 'commercial', fetchJson, base);
      expect(asked).toEqual(['/v1/images/?q=Colosseo&page_size=20&page=1&mature=false&license_type=commercial%2Cmodification']);
      expect(page.more).toBe(true);
      expect(page.results).toHaveLength(19);
      expect(page.results[0]).toMatchObject({
        title: 'Colosseo al tramonto',
        creator: 'Ada Neri',
        licence: 'by-sa',
        licenceVersion: '2.0',
        licenceUrl: 'https://creativecommons.org/licenses/by-sa/2.0/',
        landingUrl: 'https://www.flickr.com/photos/1',
      });
      expect(page.results[1].licenceUrl).toBe('https://creativecommons.org/publicdomain/zero/1.0/deed.it');
    } finally {
      server.close();
    }
  });

  it('drops results without a web address', () => {
    expect(foundImage({ url: 'file:///etc/passwd', license: 'by' })).toBeNull();
  });
});
