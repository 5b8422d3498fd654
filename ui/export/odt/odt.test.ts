import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildExportView } from '../exportview';
import { arabicThesis, emptyThesis, richThesis, withBibliography } from '../formats/testing/fixtures';
import { pageSize, squeezed } from '../testing/pdfpages';
import type { Thesis } from '../../model/types';
import { exportOdt } from './odt';

const dir = mkdtempSync(join(tmpdir(), 'velmar-odt-'));
const names = ['rich', 'arabic', 'empty', 'a5'] as const;
type Name = (typeof names)[number];

interface Document {
  zip: JSZip;
  part(name: string): Promise<string>;
  pdf: string;
  text: string;
}

const documents = {} as Record<Name, Document>;

const theses: Record<Name, () => Thesis> = {
  rich: richThesis,
  arabic: arabicThesis,
  empty: emptyThesis,
  a5: () => {
    const thesis = arabicThesis();
    return { ...thesis, layout: { ...thesis.layout, paper: 'A5' } };
  },
};

beforeAll(async () => {
  for (const name of names) {
    const bytes = await exportOdt(buildExportView(theses[name](), null, 'web'), withBibliography);
    writeFileSync(join(dir, `${name}.odt`), bytes);
    const zip = await JSZip.loadAsync(bytes);
    documents[name] = { zip, part: (part) => zip.file(part)!.async('string'), pdf: join(dir, `${name}.pdf`), text: '' };
  }
  // One LibreOffice run, with a profile of its own, converts all four.
  execFileSync(
    'soffice',
    [
      '--headless',
      '--norestore',
      `-env:UserInstallation=file://${join(dir, 'profile')}`,
      '--convert-to',
      'pdf',
      '--outdir',
      dir,
      ...names.map((name) => join(dir, `${name}.odt`)),
    ],
    { stdio: 'ignore', timeout: 240_000 },
  );
  for (const name of names) documents[name].text = execFileSync('pdftotext', [documents[name].pdf, '-'], { encoding: 'utf8' });
}, 300_000);

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('ODT package', () => {
  it.each(names)('the %s thesis has four well-formed XML parts', async (name) => {
    for (const part of ['content.xml', 'styles.xml', 'meta.xml', 'META-INF/manifest.xml']) {
      const file = join(dir, `${name}-${part.replace('/', '-')}`);
      writeFileSync(file, await documents[name].part(part));
      expect(() => execFileSync('xmllint', ['--noout', file], { stdio: 'pipe' }), part).not.toThrow();
    }
  });

  it('starts with the uncompressed mimetype and lists every picture in the manifest, each stored once', async () => {
    const { zip, part } = documents.rich;
    const first = Object.keys(zip.files)[0];
    expect(first).toBe('mimetype');
    const pictures = Object.keys(zip.files).filter((file) => file.startsWith('Pictures/'));
    expect(pictures.sort()).toEqual(['Pictures/img-1.png', 'Pictures/img-2.svg', 'Pictures/img-3.gif']);
    const manifest = await part('META-INF/manifest.xml');
    for (const picture of pictures) expect(manifest).toContain(`manifest:full-path="${picture}"`);
    const content = await part('content.xml');
    const used = new Set([...content.matchAll(/xlink:href="(Pictures\/[^"]+)"/g)].map((m) => m[1]));
    expect([...used].sort()).toEqual(pictures.sort());
    expect(content.match(/xlink:href="Pictures\/img-1\.png"/g)).toHaveLength(12);
    // The remote image is not fetched: its figure keeps an empty paragraph and the caption.
    expect(content).not.toContain('example.org/mappa.png');
    expect(content).toContain(
      '<text:p text:style-name="P_center"/><text:p text:style-name="Caption">Fig. 3.14 — Figura figRemote1</text:p>',
    );
  });

  it('sizes pictures from their headers: 1 × 1 PNG square, 2 × 1 GIF half as high', async () => {
    const content = await documents.rich.part('content.xml');
    expect(content).toMatch(/svg:width="8\.25cm" svg:height="8\.25cm" draw:z-index="0"><draw:image xlink:href="Pictures\/img-1\.png"/);
    expect(content).toMatch(/svg:width="8\.25cm" svg:height="4\.13cm" draw:z-index="0"><draw:image xlink:href="Pictures\/img-3\.gif"/);
  });

  it('writes notes and note-style citations as footnotes numbered like the thesis', async () => {
    const content = await documents.rich.part('content.xml');
    expect(content).toContain(
      '<text:note text:id="ftnfnIntro001" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Footnote">Una nota introduttiva.</text:p></text:note-body></text:note>',
    );
    expect(content).toMatch(
      /<text:note text:id="ftnciteRossi1" text:note-class="footnote"><text:note-citation>2<\/text:note-citation><text:note-body><text:p text:style-name="Footnote">M\. Rossi, <text:span text:style-name="T_i">Città lente<\/text:span>/,
    );
  });
});

describe('ODT opened by LibreOffice', () => {
  it('shows the title page, headings, footnotes and the bibliography', () => {
    const text = squeezed(documents.rich.text);
    for (const needle of [
      'Università di Bologna',
      'Corso di laurea in Urbanistica',
      'La città lenta',
      'Relatore Prof. Marco Bianchi',
      'Candidato/a Anna Rossi — Matricola 123456',
      'Anno accademico 2025/26',
      'CAPITOLO 1',
      'Stato dell’arte',
      '1.1 Definizioni',
      '1Una nota introduttiva.',
      '2Nota sulla mappa.',
      'Bibliografia',
      'Rossi, Mario',
      'Ringraziamenti',
    ])
      expect(text, needle).toContain(squeezed(needle));
    expect(text).toContain(squeezed('abcde f g & <h> "i" \'j\''));
  });

  it('sets an Arabic thesis right to left on A4 pages, whatever the thesis paper', async () => {
    expect(await documents.arabic.part('styles.xml')).toMatch(
      /<style:page-layout style:name="pm1"><style:page-layout-properties [^>]*style:writing-mode="rl-tb"/,
    );
    expect(await documents.rich.part('styles.xml')).toMatch(/style:writing-mode="lr-tb"/);
    // pdftotext marks right-to-left runs with embedding controls.
    const arabic = squeezed(documents.arabic.text).replace(/[\u202a-\u202e]/g, '');
    expect(arabic).toContain(squeezed('المدينة البطيئة'));
    expect(arabic).toContain(squeezed('حاشية أولى.'));
    const [width, height] = pageSize(documents.a5.pdf);
    expect([Math.round(width), Math.round(height)]).toEqual([595, 842]);
  });

  it('opens a thesis with no chapters and no metadata as a title page saying "Tesi"', () => {
    expect(documents.empty.text.trim()).toBe('Tesi');
  });
});
