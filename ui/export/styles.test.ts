import { describe, expect, it } from 'vitest';
import { defaultLayout, defaultMeta } from '../model/defaults';
import type { Layout, Meta } from '../model/types';
import { exportFileName } from './filename';
import { describeTemperature, exportPalette, paperColor, paperPalette, temperatureColor } from './paper';
import { collectQrCodes, qrMatrix, qrSvg, shortUrl } from './qr';
import { baseStyle, marginBoxContent, pageStyle } from './styles';
import { sampleThesis } from './testing/sample';

const meta = (patch: Partial<Meta> = {}): Meta & { docLang: string } => ({
  ...defaultMeta(),
  title: 'La città "lenta"',
  author: 'Anna',
  docLang: 'it',
  ...patch,
});
const layout = (patch: Partial<Layout> = {}): Layout => ({ ...defaultLayout(), ...patch });

/** The body of the first @page rule whose prelude is exactly `prelude`. */
function pageRule(css: string, prelude: string): string {
  const start = css.indexOf(`@page ${prelude}{`.replace('  ', ' '));
  const at = start >= 0 ? start : css.indexOf(`@page ${prelude} {`);
  if (at < 0) return '';
  let depth = 0;
  for (let i = css.indexOf('{', at); i < css.length; i++) {
    if (css[i] === '{') depth++;
    else if (css[i] === '}' && --depth === 0) return css.slice(at, i + 1);
  }
  return '';
}

describe('page style', () => {
  it.each([
    ['A4', 'size: A4;'],
    ['B5', 'size: 176mm 250mm;'],
    ['A5', 'size: A5;'],
    ['Letter', 'size: letter;'],
  ] as const)('sizes %s pages', (paper, size) => {
    expect(pageStyle(layout({ paper }), meta())).toContain(size);
  });

  it('puts the inner margin on the binding side, swapped with the slots on left pages when mirrored', () => {
    const plain = pageStyle(layout({ marginInner: 3.5, marginOuter: 2 }), meta());
    expect(pageRule(plain, '')).toContain('margin: 2.5cm 2cm 2.5cm 3.5cm;');
    expect(pageRule(plain, ':left')).toBe('');
    const mirrored = pageStyle(layout({ marginInner: 3.5, marginOuter: 2, mirrored: true }), meta());
    const left = pageRule(mirrored, ':left');
    expect(left).toContain('margin-left: 2cm;');
    expect(left).toContain('margin-right: 3.5cm;');
    // headerLeft {titolo} shows on the right of a left page, headerRight {capitolo} on its left.
    expect(left).toMatch(/@top-left \{ content: string\(chapter\);/);
    expect(left).toMatch(/@top-right \{ content: "La città \\"lenta\\"";/);
  });

  it('empties every box on front pages and the top boxes on chapter starts only when asked', () => {
    const css = pageStyle(layout(), meta());
    const front = pageRule(css, 'front');
    expect(front.match(/content: none;/g)).toHaveLength(6);
    const first = pageRule(css, 'chapter:first');
    expect(first.match(/@top-(left|center|right) \{ content: none; \}/g)).toHaveLength(3);
    expect(first).not.toContain('@bottom');
    expect(pageStyle(layout({ hideOnChapterStart: false }), meta())).not.toContain('chapter:first');
  });

  it('sets the footnote area, the title page height and the page-number targets', () => {
    const css = pageStyle(layout({ paper: 'A5', marginTop: 2, marginBottom: 2 }), meta({ fontSize: 11 }));
    expect(css).toMatch(/@footnote \{[^}]*font-size: 11pt;[^}]*border-top: 0.5pt solid #999; padding-top: 4pt; margin-top: 10pt;/);
    expect(css).toContain('.gx-title-page { min-height: 16.40cm; }');
    expect(css).toContain('.gx-fn { float: footnote; footnote-policy: line;');
    expect(css).toContain('.gx-xref-page::after { content: ", p. " target-counter(attr(data-href), page); }');
    const arabic = pageStyle(layout(), meta({ docLang: 'ar' }));
    expect(arabic).toContain('content: "، ص. " target-counter');
    expect(arabic).toMatch(/@footnote \{[^}]*direction: rtl;/);
    expect(pageStyle(layout(), meta({ docLang: 'zh' }))).toContain('content: "，第 " target-counter');
  });

  it('paints the page with the paper palette only when exports use it', () => {
    expect(pageStyle(layout({ paperMode: 'color', paperColor: '#1E2128' }), meta())).not.toContain('background: #1E2128');
    const dark = pageStyle(layout({ paperMode: 'color', paperColor: '#1E2128', paperInExport: true }), meta());
    expect(dark).toContain('background: #1E2128;');
    expect(dark).toContain('.gx-doc { color: #ECE9E1; }');
    expect(dark).toContain('print-color-adjust: exact');
  });
});

describe('margin-box templates', () => {
  it.each([
    ['', 'none'],
    ['   ', 'none'],
    ['{titolo}', '"La città \\"lenta\\""'],
    ['Pagina {PAGINA} di {pagine}', '"Pagina " counter(page) " di " counter(pages)'],
    ['{Capitolo} · {autore}', 'string(chapter) " · " "Anna"'],
    ['{università}{universita}', '"Bologna" "Bologna"'],
    ['{sconosciuto}', '"{sconosciuto}"'],
  ])('%j → %s', (template, content) => {
    expect(marginBoxContent(template, meta({ university: 'Bologna' }))).toBe(content);
  });
});

describe('base style', () => {
  it('uses the font stack, size, spacing and direction', () => {
    const css = baseStyle(meta({ font: 'garamond', fontSize: 11.5, lineHeight: 2 }));
    expect(css).toContain(".gx-doc { font-family: 'EB Garamond', Garamond, serif; font-size: 11.5pt; line-height: 2;");
    expect(baseStyle(meta({ font: 'nonexistent', docLang: 'he' }))).toMatch(
      /font-family: 'Velmar Serif', 'Times New Roman'.*direction: rtl;/,
    );
  });
});

describe('paper colour', () => {
  it.each([
    [6500, '#FFFFFD'],
    [2700, '#FFE3C9'],
    [10000, '#EEF3FF'],
  ])('tints paper at %i K', (kelvin, color) => {
    const parse = (hex: string) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    parse(temperatureColor(kelvin)).forEach((channel, i) => expect(Math.abs(channel - parse(color)[i])).toBeLessThanOrEqual(1));
  });

  it('derives a palette and falls back to white', () => {
    expect(paperPalette('#FFFFFF')).toMatchObject({ text: '#111111', link: '#1F4E79', dark: false });
    expect(paperPalette('#1E2128')).toMatchObject({ text: '#ECE9E1', link: '#9CC3F0', dark: true });
    expect(paperColor({ paperMode: 'color', paperColor: 'not a colour', paperTemperature: 5000 })).toBe('#FFFFFF');
    expect(paperColor({ paperMode: 'color', paperColor: '#abc', paperTemperature: 5000 })).toBe('#AABBCC');
    expect(exportPalette(layout({ paperMode: 'color', paperColor: '#fff', paperInExport: true }))).toBeNull();
    expect(['molto calda', 'calda', 'leggermente calda', 'neutra', 'neutra', 'fredda', 'molto fredda']).toEqual(
      [3500, 4999, 6100, 6200, 6800, 8400, 8500].map(describeTemperature),
    );
  });
});

describe('file names', () => {
  it.each([
    ['La città: lenta?', {}, 'La città lenta.pdf'],
    ['  Titolo.. ', {}, 'Titolo.pdf'],
    ['', {}, 'Tesi.pdf'],
    ['/\\:*?"<>|', {}, 'Tesi.pdf'],
    ['Tesi', { lang: 'en', multilingual: true }, 'Tesi - English.pdf'],
    ['Tesi', { lang: 'it', multilingual: true }, 'Tesi - Italiano.pdf'],
    ['x'.repeat(130), {}, `${'x'.repeat(120)}.pdf`],
  ])('%j → %s', (title, options, name) => {
    expect(exportFileName(title, 'pdf', options)).toBe(name);
  });
});

describe('QR codes', () => {
  it('numbers http(s) addresses by first occurrence, leaving appendices and other schemes out', () => {
    const thesis = sampleThesis();
    thesis.chapters[0].content.content.push({
      type: 'paragraph',
      content: [{ type: 'text', text: 'mail', marks: [{ type: 'link', attrs: { href: 'mailto:a@b.c' } }] }],
    });
    const list = collectQrCodes(
      [
        ...thesis.chapters,
        {
          id: 'appx',
          title: 'A',
          appendix: true,
          content: { type: 'doc', content: [{ type: 'youtube', attrs: { src: 'https://example.org/v' } }] },
        },
      ],
      'Video',
    );
    expect(list.entries).toEqual([
      { number: 1, url: 'https://www.openstreetmap.org/about', label: 'OpenStreetMap' },
      { number: 2, url: 'https://www.youtube.com/watch?v=dQw4w9WgXcQ', label: 'Video' },
    ]);
  });

  it('draws every dark module outside the finder patterns, and the three finders', () => {
    const url = 'https://www.openstreetmap.org/about';
    const matrix = qrMatrix(url);
    const n = matrix.length;
    const svg = qrSvg(url);
    const modules = new Set(
      [...svg.matchAll(/<rect x="(\d+)" y="(\d+)" width="1" height="1" rx="0.28"\/>/g)].map(
        (m) => `${Number(m[2]) - 2},${Number(m[1]) - 2}`,
      ),
    );
    const finder = (r: number, c: number) => (r < 7 && c < 7) || (r < 7 && c >= n - 7) || (r >= n - 7 && c < 7);
    for (let r = 0; r < n; r++)
      for (let c = 0; c < n; c++) expect(modules.has(`${r},${c}`), `${r},${c}`).toBe(matrix[r][c] && !finder(r, c));
    expect(svg.match(/rx="1.6"/g)).toHaveLength(3);
    expect(svg).toContain(`viewBox="0 0 ${n + 4} ${n + 4}"`);
    expect(qrSvg(url, { color: '#111111', background: '#FFFFFF' })).toContain(
      '<rect width="' + (n + 4) + '" height="' + (n + 4) + '" rx="1.8" fill="#FFFFFF"/>',
    );
  });

  it.each([
    ['https://www.example.org/', 40, 'example.org'],
    ['https://example.org/a/b?q=1', 40, 'example.org/a/b?q=1'],
    ['https://example.org/very/long/path', 15, 'example.org/ve…'],
  ])('shortens %s', (url, max, short) => {
    expect(shortUrl(url, max)).toBe(short);
  });
});
