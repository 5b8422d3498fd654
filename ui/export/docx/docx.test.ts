// The Word export read back by real readers: the package itself, LibreOffice's layout of it
// (through poppler) and pandoc's reading of its structure.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import JSZip from 'jszip';
import type { PageNumberEstimator } from 'docx';
import { buildExportView } from '../exportview';
import { exportDocxWithReport, type DocxResult } from './docx';
import { badThesis, fullThesis } from './testing/fixtures';
import { libreOfficePdf, pageOfHeading, pandocJson, pandocText, pdfInfo, pdfPageTexts, type PandocBlock } from './testing/oracles';

const dir = mkdtempSync(join(tmpdir(), 'velmar-docx-'));

interface Written {
  result: DocxResult;
  path: string;
  zip: JSZip;
  pdf: string;
  pages: string[];
}

async function written(name: string, result: DocxResult): Promise<Omit<Written, 'pdf' | 'pages'>> {
  const path = join(dir, `${name}.docx`);
  writeFileSync(path, result.bytes);
  return { result, path, zip: await JSZip.loadAsync(result.bytes) };
}

let full: Written;
let bad: Written;

beforeAll(async () => {
  const a = await written('full', await exportDocxWithReport(buildExportView(fullThesis(), null)));
  const b = await written('bad', await exportDocxWithReport(buildExportView(badThesis(), null)));
  // Each file is laid out once by LibreOffice; the cases share the result.
  const [pdfA, pdfB] = await Promise.all([libreOfficePdf(a.path, dir), libreOfficePdf(b.path, dir)]);
  full = { ...a, pdf: pdfA, pages: pdfPageTexts(pdfA) };
  bad = { ...b, pdf: pdfB, pages: pdfPageTexts(pdfB) };
}, 900_000);

afterAll(() => rmSync(dir, { recursive: true, force: true }));

const xmlOf = (file: Written, part: string) => file.zip.file(part)!.async('string');
const squash = (text: string) => text.replace(/\s+/g, ' ').trim();
/** The words of a pandoc block, in order. */
const words = (block: unknown) => [...JSON.stringify(block).matchAll(/"t":"Str","c":"([^"]*)"/g)].map((m) => m[1]).join(' ');

describe('the package', () => {
  it('has well-formed XML in every part, each listed in [Content_Types].xml', async () => {
    for (const [n, file] of [full, bad].entries()) {
      const unpacked = join(dir, `parts-${n}`);
      const xmlParts: string[] = [];
      const types = await xmlOf(file, '[Content_Types].xml');
      const defaults = new Set([...types.matchAll(/<Default [^>]*Extension="([^"]+)"/g)].map((m) => m[1].toLowerCase()));
      const overrides = new Set([...types.matchAll(/<Override PartName="([^"]+)"/g)].map((m) => m[1]));
      for (const name of Object.keys(file.zip.files)) {
        if (file.zip.files[name].dir || name === '[Content_Types].xml') continue;
        const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
        expect(overrides.has(`/${name}`) || defaults.has(extension), `${name} has a content type`).toBe(true);
        if (extension === 'xml' || extension === 'rels') {
          const path = join(unpacked, name);
          mkdirSync(dirname(path), { recursive: true });
          writeFileSync(path, await file.zip.file(name)!.async('uint8array'));
          xmlParts.push(path);
        }
      }
      expect(xmlParts.length).toBeGreaterThan(8);
      // xmllint fails, naming the part, on any XML that is not well-formed.
      execFileSync('xmllint', ['--noout', ...xmlParts], { stdio: 'pipe' });
    }
  });

  it('writes the settings, styles, numbering, properties and one section per part', async () => {
    const settings = await xmlOf(full, 'word/settings.xml');
    expect(settings).toContain('<w:updateFields');
    expect(settings).toMatch(/<w:evenAndOddHeaders(?: w:val="(?:true|1)")?\/>/);
    expect(settings).toContain('<w:mirrorMargins/>');
    expect(await xmlOf(bad, 'word/settings.xml')).not.toContain('mirrorMargins');

    const styles = await xmlOf(full, 'word/styles.xml');
    for (const id of [
      'Heading1',
      'Heading2',
      'Heading3',
      'Quote',
      'ListContinue',
      'HeaderFooter',
      'ChapterKicker',
      'TocHeading',
      'Caption',
      'FootnoteText',
      'Hyperlink',
    ])
      expect(styles, id).toContain(`w:styleId="${id}"`);
    expect(styles).toMatch(
      /<w:docDefaults>.*w:ascii="Times New Roman".*<w:sz w:val="24"\/>.*<w:spacing w:after="120" w:line="360" w:lineRule="auto"\/>/s,
    );

    const numbering = await xmlOf(full, 'word/numbering.xml');
    expect(numbering).toMatch(/<w:lvl w:ilvl="1"[^>]*>.*?<w:numFmt w:val="lowerLetter"\/>.*?<w:lvlText w:val="%2."\/>/s);
    expect(numbering).toMatch(/<w:lvl w:ilvl="2"[^>]*>.*?<w:numFmt w:val="bullet"\/>.*?<w:lvlText w:val="◦"\/>/s);

    const core = await xmlOf(full, 'docProps/core.xml');
    expect(core).toContain('<dc:creator>Anna Rossi</dc:creator>');
    expect(core).toContain('<dc:title>La città lenta</dc:title>');

    const body = await xmlOf(full, 'word/document.xml');
    const sections = [...body.matchAll(/<w:sectPr\b.*?<\/w:sectPr>/gs)].map((m) => m[0]);
    // Front, four chapters, bibliography, links appendix, closing acknowledgements.
    expect(sections).toHaveLength(8);
    for (const section of sections.slice(1)) {
      expect(section).toContain('<w:titlePg');
      expect(section).toContain('<w:numRestart w:val="eachSect"/>');
      for (const type of ['default', 'first', 'even']) expect(section).toContain(`w:headerReference w:type="${type}"`);
      expect(section).toMatch(/<w:pgSz w:w="11907" w:h="16840"/);
      expect(section).toMatch(/<w:pgMar w:top="1418" w:right="1418" w:bottom="1418" w:left="1701" w:header="591" w:footer="591"/);
    }
  });

  it('maps lists, quotes, broken references and right-to-left text', async () => {
    const body = await xmlOf(full, 'word/document.xml');
    const paragraph = (text: string) => [...body.matchAll(/<w:p\b.*?<\/w:p>/gs)].map((m) => m[0]).find((p) => p.includes(text)) ?? '';
    expect(paragraph('Seconda riga della voce')).toContain('<w:pStyle w:val="ListContinue"/>');
    expect(paragraph('Seconda riga della voce')).not.toContain('<w:numPr>');
    expect(paragraph('Una citazione')).toContain('<w:pStyle w:val="Quote"/>');
    const numId = (text: string) => /<w:numId w:val="(\d+)"\/>/.exec(paragraph(text))?.[1];
    // Every ordered list is its own numbering instance, so it restarts at 1.
    expect(new Set([numId('Lista uno A'), numId('Lista due A'), numId('Annidata alfa')]).size).toBe(3);
    expect(numId('Lista uno A')).toBe(numId('Lista uno B'));
    expect(paragraph('[rimando non valido]')).toMatch(/<w:color w:val="B91C1C"\/>/);

    const badBody = await xmlOf(bad, 'word/document.xml');
    const arabic = [...badBody.matchAll(/<w:p\b.*?<\/w:p>/gs)].map((m) => m[0]).find((p) => p.includes('هذا نص عربي')) ?? '';
    expect(arabic).toContain('<w:bidi/>');
    expect(arabic).toContain('<w:rtl/>');
    // Control characters are dropped and lone surrogates replaced.
    expect(badBody).toContain('Testocon');
    expect(badBody).toContain('\uFFFD surrogati \uFFFD soli');
    expect(badBody).not.toMatch(/[\u0001\u0007\u000b\uFFFE]/);
  });
});

describe('LibreOffice lays the file out', () => {
  it('shows the title page on A4', () => {
    expect(pdfInfo(full.pdf)['Page size']).toMatch(/^595\.\d+ x 841\.89 pts \(A4\)/);
    const first = squash(full.pages[0]);
    for (const text of [
      'UNIVERSITÀ DI BOLOGNA',
      'TESI DI LAUREA MAGISTRALE',
      'La città lenta',
      'Relatore',
      'Candidato/a',
      'Matricola 123456',
      'Anno accademico 2025/26',
    ])
      expect(first).toContain(text);
  });

  it('fills the contents with the pages LibreOffice puts the headings on', () => {
    const tocPage = full.pages.findIndex((page) => page.includes('Indice'));
    const entries = full.pages[tocPage]
      .split('\n')
      .map((line) => /^\s*(.+?)\s*\.{4,}\s*(\d+)\s*$/.exec(line))
      .filter((m): m is RegExpExecArray => m !== null)
      .map((m) => ({ title: squash(m[1]), page: Number(m[2]) }));
    expect(entries.map((e) => e.title)).toEqual([
      'Introduzione',
      '1. Stato dell’arte',
      '1.1 Definizioni',
      '1.1.1 Un sottoparagrafo',
      '2. Risultati',
      '2.1 Dati',
      '3. Allegati',
      'Bibliografia',
      'Collegamenti',
      'Ringraziamenti',
    ]);
    const lines = full.pages.map((page) => page.split('\n').map(squash).join('\n'));
    for (const entry of entries) expect(pageOfHeading(lines, entry.title, tocPage + 2), entry.title).toBe(entry.page);
    expect(full.pages.length).toBe(full.result.estimate?.pageCount);
  });

  it('puts footnotes at the foot of their pages, numbered per chapter', () => {
    for (const [call, note] of [
      ['la mappa', 'Nota sulla mappa.'],
      ['Nota lunga qui', 'Una nota lunga che spiega il metodo.'],
      ['Come scrive Levi', 'Se questo è un uomo'],
    ]) {
      const page = full.pages.find((text) => text.includes(call));
      expect(page, call).toBeDefined();
      expect(squash(page!)).toContain(note);
      expect(squash(page!).indexOf(note)).toBeGreaterThan(squash(page!).indexOf(call));
    }
  });

  it('runs the headers as the layout says: none on chapter openings, exchanged on even pages', () => {
    const firstLine = (page: string) => page.split('\n').find((line) => line.trim() !== '') ?? '';
    const chapterStarts = full.pages.map((page, i) => (firstLine(page).trim().startsWith('CAPITOLO') ? i + 1 : 0)).filter(Boolean);
    expect(chapterStarts.length).toBe(3);
    const running = full.pages
      .map((page, i) => ({ number: i + 1, line: squash(firstLine(page)) }))
      .filter(({ line }) => line.includes('La città lenta') && /^\S/.test(line) && !line.startsWith('UNIVERSITÀ'));
    expect(running.length).toBeGreaterThan(1);
    for (const { number, line } of running) {
      if (number % 2 === 0) expect(line, `page ${number}`).toMatch(/^\d\. .* La città lenta$/);
      else expect(line, `page ${number}`).toMatch(/^La città lenta \d\. /);
    }
  });

  it('starts the text after attachment pages on a page of its own and ends with bibliography, links and acknowledgements', () => {
    const notice1 = full.pages.findIndex((page) => page.includes('pagina 1 di 2'));
    const notice2 = full.pages.findIndex((page) => page.includes('pagina 2 di 2'));
    const after = full.pages.findIndex((page) => page.includes('Dopo gli allegati'));
    expect(notice1).toBeGreaterThan(0);
    expect(notice2).toBe(notice1 + 1);
    expect(after).toBe(notice2 + 1);
    const back = squash(full.pages.slice(after).join(' '));
    expect(back).toMatch(/Bibliografia Rode, Primo, Se questo è un uomo/);
    expect(back).toMatch(/Collegamenti .*QR 1 .*openstreetmap\.org\/about/);
    expect(back).toMatch(/Ringraziamenti Grazie a tutti\./);
  });

  it('opens the file made of broken and extreme input', () => {
    const text = squash(bad.pages.join(' '));
    for (const expected of [
      'Testocon',
      '[rimando non valido]',
      'Immagine eliminata',
      'Immagine illeggibile',
      'هذا نص عربي',
      'Nota numero 2000.',
      'Duemila note',
    ])
      expect(text, expected).toContain(expected);
    expect(bad.pages.length).toBe(bad.result.estimate?.pageCount);
  });
});

describe('pandoc reads the structure back', () => {
  let blocks: PandocBlock[];
  let json: string;
  beforeAll(() => {
    blocks = pandocJson(full.path).blocks;
    json = JSON.stringify(blocks);
  }, 120_000);

  it('finds the heading levels, bookmarks and footnotes', () => {
    const headers = blocks
      .filter((b) => b.t === 'Header')
      .map((b) => {
        const [level, attr, inlines] = b.c as [number, [string], unknown];
        return { level, id: attr[0], text: squash(pandocText(inlines)) };
      });
    expect(headers).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ level: 1, text: '1. Stato dell’arte' }),
        expect.objectContaining({ level: 2, text: '1.1 Definizioni' }),
        expect.objectContaining({ level: 3, text: '1.1.1 Un sottoparagrafo' }),
        expect.objectContaining({ level: 1, text: 'Bibliografia' }),
      ]),
    );
    // Cross references reach their targets: headings by the identifiers pandoc gives them, the rest by bookmark.
    const links = [...json.matchAll(/\["#([^"]+)",""\]/g)].map((m) => m[1]);
    for (const target of ['un-sottoparagrafo', 'risultati', 'g_fig0000001']) expect(links).toContain(target);
    for (const id of ['un-sottoparagrafo', 'risultati']) expect(headers.map((h) => h.id)).toContain(id);
    expect(json).toContain('["g_fig0000001",');
    // Five footnotes and two note-style citations.
    expect(json.match(/"t":"Note"/g)).toHaveLength(7);
  });

  it('nests an ordered list in a bullet list with letters', () => {
    const bullet = blocks.find((b) => b.t === 'BulletList' && words(b).includes('Voce puntata'));
    const nested = JSON.stringify(bullet);
    expect(nested).toMatch(/"t":"OrderedList","c":\[\[1,\{"t":"LowerAlpha"\}/);
    expect(words(bullet)).toContain('Annidata beta');
    const second = blocks.find((b) => b.t === 'OrderedList' && words(b).includes('Lista due A'));
    expect(second).toBeDefined();
    expect((second!.c as [[number]])[0][0]).toBe(1);
  });
});

describe('packing', () => {
  it('follows the layout switches: plain pages, continuous notes, dark paper', async () => {
    const thesis = fullThesis();
    Object.assign(thesis.layout, {
      mirrored: false,
      hideOnChapterStart: false,
      paperInExport: true,
      paperMode: 'color',
      paperColor: '#1E2128',
    });
    Object.assign(thesis.meta, { notesRestart: 'continuous', includeToc: false, font: 'garamond', fontSize: 11 });
    const result = await exportDocxWithReport(buildExportView(thesis, null), { estimator: null });
    const zip = await JSZip.loadAsync(result.bytes);
    const read = (part: string) => zip.file(part)!.async('string');
    const body = await read('word/document.xml');
    expect(body).not.toContain('<w:titlePg');
    expect(body).not.toContain('w:headerReference w:type="even"');
    expect(body).not.toContain('numRestart');
    expect(body).not.toContain('w:instrText');
    expect(body).toContain('<w:background w:color="1E2128"/>');
    const settings = await read('word/settings.xml');
    expect(settings).not.toMatch(/<w:evenAndOddHeaders(?: w:val="(?:true|1)")?\/>/);
    expect(settings).not.toContain('mirrorMargins');
    const styles = await read('word/styles.xml');
    // Light text on dark paper, in the thesis font at 11 pt.
    expect(styles).toMatch(/<w:docDefaults>.*w:ascii="EB Garamond".*<w:color w:val="ECE9E1"\/>.*<w:sz w:val="22"\/>/s);
  });

  it('writes the file without page numbers when the estimator fails', async () => {
    const failing = (() => {
      throw new Error('layout lost');
    }) as unknown as PageNumberEstimator;
    const result = await exportDocxWithReport(buildExportView(fullThesis(), null), {
      estimator: { estimator: failing, report: () => null },
    });
    expect(result.estimatorError).toBe('layout lost');
    expect(result.estimate).toBeNull();
    const body = await (await JSZip.loadAsync(result.bytes)).file('word/document.xml')!.async('string');
    expect(body).toContain('TOC \\h \\o &quot;1-3&quot;');
    expect(body).toContain('PAGEREF _Toc2 \\h');
    expect(body).toContain('Stato dell’arte');
  });
});
