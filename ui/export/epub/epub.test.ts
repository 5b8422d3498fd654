import JSZip from 'jszip';
import { beforeAll, describe, expect, it } from 'vitest';
import { buildExportView } from '../exportview';
import { epubcheck } from '../formats/testing/epubcheck';
import { arabicThesis, emptyThesis, richThesis, withBibliography } from '../formats/testing/fixtures';
import type { Thesis } from '../../model/types';
import { exportEpub } from './epub';

interface Book {
  bytes: Uint8Array;
  zip: JSZip;
  file(name: string): Promise<string>;
  problems: string[];
}

async function book(thesis: Thesis): Promise<Book> {
  const bytes = await exportEpub(buildExportView(thesis, null, 'web'), withBibliography);
  const zip = await JSZip.loadAsync(bytes);
  return { bytes, zip, file: (name) => zip.file(name)!.async('string'), problems: await epubcheck(bytes) };
}

const books: Record<'rich' | 'arabic' | 'empty', Book> = {} as never;

beforeAll(async () => {
  // epubcheck starts a Java machine per book: the three run side by side.
  const [rich, arabic, empty] = await Promise.all([book(richThesis()), book(arabicThesis()), book(emptyThesis())]);
  Object.assign(books, { rich, arabic, empty });
}, 240_000);

describe('EPUB checked by epubcheck', () => {
  it.each(['rich', 'arabic', 'empty'] as const)('the %s thesis has no error and no warning', (name) => {
    expect(books[name].problems).toEqual([]);
  });
});

describe('EPUB package', () => {
  it('starts with the uncompressed mimetype, without extra fields', () => {
    const { bytes } = books.rich;
    const view = new DataView(bytes.buffer, bytes.byteOffset);
    expect(view.getUint32(0, true)).toBe(0x04034b50);
    expect(view.getUint16(8, true)).toBe(0); // stored
    expect(view.getUint16(28, true)).toBe(0); // no extra field
    expect(new TextDecoder().decode(bytes.subarray(30, 38 + 20))).toBe('mimetypeapplication/epub+zip');
  });

  it('stores an image used in many figures once and leaves remote images out', async () => {
    const { zip, file } = books.rich;
    const names = Object.keys(zip.files).filter((name) => name.startsWith('OEBPS/images/'));
    expect(names.sort()).toEqual(['OEBPS/images/img-1.png', 'OEBPS/images/img-2.svg', 'OEBPS/images/img-3.gif']);
    const content = await file('OEBPS/content.xhtml');
    expect(content.match(/src="images\/img-1\.png"/g)).toHaveLength(12);
    expect(content).not.toContain('example.org/mappa.png');
    expect(content).not.toContain('data:image/png');
    const opf = await file('OEBPS/content.opf');
    expect(opf).toContain('<item id="img2" href="images/img-2.svg" media-type="image/svg+xml"/>');
  });

  it('drops characters XML cannot hold and keeps the rest escaped', async () => {
    const content = await books.rich.file('OEBPS/content.xhtml');
    expect(content).toContain('abcde  f  g &amp; &lt;h&gt; &quot;i&quot; &#39;j&#39; ');
    expect(content).not.toMatch(/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/);
    const opf = await books.rich.file('OEBPS/content.opf');
    expect(opf).toContain('<dc:title>La città lenta</dc:title>');
  });

  it('writes notes as endnotes that link back to their calls', async () => {
    const content = await books.rich.file('OEBPS/content.xhtml');
    expect(content).toContain('<sup class="gx-fn-call" id="fnref-fnIntro001"><a href="#fn-fnIntro001">1</a></sup>');
    expect(content).toMatch(
      /<li id="fn-fnIntro001" value="1">Una nota introduttiva\. <a href="#fnref-fnIntro001" class="gx-fn-back">↩<\/a><\/li>/,
    );
  });

  it('lists chapters, level-2 sections and the bibliography in the navigation document', async () => {
    const nav = await books.rich.file('OEBPS/nav.xhtml');
    const entries = [...nav.matchAll(/<li class="(l\d)"><a href="([^"]*)">([^<]*)<\/a>/g)].map((m) => `${m[1]} ${m[2]} ${m[3]}`);
    expect(entries).toEqual([
      'l1 content.xhtml#g-chIntro001 Introduzione',
      'l1 content.xhtml#g-chapter002 1 Stato dell’arte',
      'l2 content.xhtml#g-sec0000001 1.1 Definizioni',
      'l1 content.xhtml#g-chapter003 2 Risultati',
      'l2 content.xhtml#g-sec0000003 2.1 Dati',
      'l1 content.xhtml#g-chImages01 3 Immagini e casi difficili',
      'l2 content.xhtml#g-secImg0001 3.1 Dieci volte la stessa mappa',
      'l2 content.xhtml#g-secArabic1 3.2 نص عربي',
      'l1 content.xhtml#g-appx-trans00001 Appendice A — Intervista al sindaco',
      'l1 content.xhtml#bibliografia Bibliografia',
    ]);
    expect(nav).toContain('<nav epub:type="landmarks" hidden="hidden">');
  });

  it('writes an Arabic thesis right to left', async () => {
    const opf = await books.arabic.file('OEBPS/content.opf');
    expect(opf).toMatch(/<package [^>]*xml:lang="ar" dir="rtl"/);
    expect(opf).toContain('<spine page-progression-direction="rtl">');
    expect(await books.arabic.file('OEBPS/content.xhtml')).toMatch(/<html [^>]*lang="ar" xml:lang="ar" dir="rtl"/);
  });

  it('names an untitled thesis "Tesi" and leaves out empty metadata', async () => {
    const opf = await books.empty.file('OEBPS/content.opf');
    expect(opf).toContain('<dc:title>Tesi</dc:title>');
    expect(opf).not.toMatch(/dc:creator|dc:publisher|dc:description/);
    expect(opf).toMatch(
      /<dc:identifier id="pub-id">urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}<\/dc:identifier>/,
    );
    expect(opf).toMatch(/<meta property="dcterms:modified">\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ<\/meta>/);
  });
});
