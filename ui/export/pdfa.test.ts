import { describe, expect, it, beforeAll } from 'vitest';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, PDFName, PDFDict, PDFArray, PDFString, StandardFonts, PDFRef } from 'pdf-lib';
import { convertToPdfA, pdfaFailureText, PdfAError, looksLikePdf } from './pdfa';
import { srgbProfile } from './icc';
import { installTranslations } from '../text/i18n';
import english from '../text/locales/en.json';

const dir = mkdtempSync(join(tmpdir(), 'velmar-pdfa-'));
const tool = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: 'utf8' });

/** A PDF carrying everything PDF/A forbids: scripts, an embedded file, actions, a form. */
async function troublesomePdf(): Promise<Uint8Array> {
  const first = await PDFDocument.create();
  const font = await first.embedFont(StandardFonts.Helvetica);
  first.addPage([595.28, 841.89]).drawText('Capitolo 1', { x: 72, y: 760, size: 18, font });
  await first.attach(new TextEncoder().encode('segreto'), 'allegato.txt', { mimeType: 'text/plain' });
  // Attachments are written on save; the rest is added to the saved file.
  const doc = await PDFDocument.load(await first.save());
  const page = doc.getPages()[0];
  const ctx = doc.context;
  const js = ctx.obj({ S: 'JavaScript', JS: PDFString.of('app.alert(1)') });
  const names = doc.catalog.lookup(PDFName.of('Names'), PDFDict);
  names.set(PDFName.of('JavaScript'), ctx.obj({ Names: [PDFString.of('x'), ctx.register(js)] }));
  doc.catalog.set(PDFName.of('OpenAction'), ctx.register(ctx.obj({ S: 'JavaScript', JS: PDFString.of('app.alert(2)') })));
  doc.catalog.set(PDFName.of('AA'), ctx.obj({}));
  doc.catalog.set(PDFName.of('AcroForm'), ctx.obj({ Fields: [] }));
  page.node.set(PDFName.of('AA'), ctx.obj({ O: ctx.obj({ S: 'JavaScript', JS: PDFString.of('1') }) }));
  page.node.set(PDFName.of('Group'), ctx.obj({ Type: 'Group', S: 'Transparency' }));
  const uriLink = ctx.obj({
    Type: 'Annot',
    Subtype: 'Link',
    Rect: [72, 700, 200, 720],
    A: { S: 'URI', URI: PDFString.of('https://example.org') },
  });
  const jsLink = ctx.obj({
    Type: 'Annot',
    Subtype: 'Link',
    Rect: [72, 650, 200, 670],
    F: 2,
    A: { S: 'JavaScript', JS: PDFString.of('3') },
    AA: {},
  });
  page.node.set(PDFName.of('Annots'), ctx.obj([ctx.register(uriLink), ctx.register(jsLink)]));
  return doc.save({ useObjectStreams: true });
}

const info = {
  title: 'La città «lenta» & altro',
  author: 'Anna Rossi',
  subject: 'Tesi di laurea magistrale · Urbanistica · Università di Bologna',
  keywords: ['mobilità', 'città'],
  lang: 'it',
  creator: 'Velmar 0.12.1',
  now: new Date('2026-03-14T09:26:53.589Z'),
  uuid: '0f8fad5b-d9cb-469f-a165-70867728950e',
};

describe('PDF/A-2b conversion', () => {
  let output: Uint8Array;
  let path: string;
  let converted: PDFDocument;

  beforeAll(async () => {
    output = await convertToPdfA(await troublesomePdf(), info);
    path = join(dir, 'out.pdf');
    writeFileSync(path, output);
    converted = await PDFDocument.load(output, { updateMetadata: false });
  });

  it('passes qpdf --check and keeps no object streams', () => {
    const check = spawnSync('qpdf', ['--check', path], { encoding: 'utf8' });
    expect(check.status, check.stdout + check.stderr).toBe(0);
    expect(check.stdout).toContain('No syntax or stream encoding errors found');
    const raw = new TextDecoder('latin1').decode(output);
    expect(raw).not.toContain('/ObjStm');
    expect(raw).toMatch(/\nxref\n0 \d+\n/);
  });

  it('writes the document information that pdfinfo reads back', () => {
    const report = tool('pdfinfo', ['-isodates', path]);
    expect(report).toMatch(/Title:\s+La città «lenta» & altro/);
    expect(report).toMatch(/Author:\s+Anna Rossi/);
    expect(report).toMatch(/Creator:\s+Velmar 0\.12\.1/);
    expect(report).toMatch(/Producer:\s+Velmar PDF\/A \(pdf-lib\)/);
    expect(report).toMatch(/CreationDate:\s+2026-03-14T09:26:53/);
    expect(report).toMatch(/Metadata Stream:\s+yes/);
  });

  it('declares PDF/A part 2 conformance B in the XMP stream, escaped and to the second', () => {
    const xmp = tool('pdfinfo', ['-meta', path]);
    expect(xmp).toContain('<pdfaid:part>2</pdfaid:part>');
    expect(xmp).toContain('<pdfaid:conformance>B</pdfaid:conformance>');
    expect(xmp).toContain('La città «lenta» &amp; altro');
    expect(xmp).toContain('<xmp:CreateDate>2026-03-14T09:26:53Z</xmp:CreateDate>');
    expect(xmp).toContain('<xmpMM:DocumentID>uuid:0f8fad5b-d9cb-469f-a165-70867728950e</xmpMM:DocumentID>');
    expect(xmp).toContain('<pdf:Keywords>mobilità, città</pdf:Keywords>');
    expect(xmp).toContain('<dc:language><rdf:Bag><rdf:li>it</rdf:li></rdf:Bag></dc:language>');
    const stream = converted.context.lookup(converted.catalog.get(PDFName.of('Metadata')) as PDFRef) as unknown as { dict: PDFDict };
    expect(stream.dict.get(PDFName.of('Filter'))).toBeUndefined();
    expect(String(stream.dict.get(PDFName.of('Subtype')))).toBe('/XML');
  });

  it('adds an sRGB output intent with a profile that LittleCMS reads as sRGB', () => {
    const intents = converted.catalog.lookup(PDFName.of('OutputIntents'), PDFArray);
    const intent = converted.context.lookup(intents.get(0), PDFDict);
    expect(String(intent.get(PDFName.of('S')))).toBe('/GTS_PDFA1');
    expect(intent.lookup(PDFName.of('OutputConditionIdentifier'), PDFString).decodeText()).toBe('sRGB IEC61966-2.1');
    expect(intent.lookup(PDFName.of('RegistryName'), PDFString).decodeText()).toBe('http://www.color.org');
    const profile = converted.context.lookup(intent.get(PDFName.of('DestOutputProfile'))) as unknown as { dict: PDFDict };
    expect(String(profile.dict.get(PDFName.of('N')))).toBe('3');
    expect(String(profile.dict.get(PDFName.of('Filter')))).toBe('/FlateDecode');

    const icc = join(dir, 'srgb.icc');
    writeFileSync(icc, srgbProfile());
    const bytes = srgbProfile();
    expect(bytes[8]).toBe(2); // major version 2
    // Through our profile and back out of LittleCMS's own sRGB, colours come back unchanged.
    const run = spawnSync('transicc', ['-i' + icc, '-o*sRGB', '-t1', '-q'], {
      input: '0 0 0\n255 255 255\n200 120 40\n30 90 210\n',
      encoding: 'utf8',
    });
    expect(run.status, run.stderr).toBe(0);
    const numbers = run.stdout.match(/-?\d+(\.\d+)?/g)!.map(Number);
    const triples = [];
    for (let i = numbers.length - 12; i < numbers.length; i += 3) triples.push(numbers.slice(i, i + 3));
    const expected = [
      [0, 0, 0],
      [255, 255, 255],
      [200, 120, 40],
      [30, 90, 210],
    ];
    triples.forEach((triple, i) => triple.forEach((v, c) => expect(Math.abs(v - expected[i][c])).toBeLessThanOrEqual(2)));
  });

  it('removes actions, scripts, embedded files and the form, and makes annotations printable', () => {
    const catalog = converted.catalog;
    for (const key of ['AA', 'OpenAction', 'AcroForm']) expect(catalog.has(PDFName.of(key)), key).toBe(false);
    const names = catalog.lookup(PDFName.of('Names'), PDFDict);
    expect(names.has(PDFName.of('JavaScript'))).toBe(false);
    expect(names.has(PDFName.of('EmbeddedFiles'))).toBe(false);
    const page = converted.getPages()[0].node;
    expect(page.has(PDFName.of('AA'))).toBe(false);
    const group = page.lookup(PDFName.of('Group'), PDFDict);
    expect(String(group.get(PDFName.of('CS')))).toBe('/DeviceRGB');
    const annots = page.lookup(PDFName.of('Annots'), PDFArray);
    const [uri, js] = [0, 1].map((i) => converted.context.lookup(annots.get(i), PDFDict));
    expect(String(uri.get(PDFName.of('F')))).toBe('4');
    expect(String(js.get(PDFName.of('F')))).toBe('4');
    expect(uri.lookup(PDFName.of('A'), PDFDict).lookup(PDFName.of('URI'), PDFString).decodeText()).toBe('https://example.org');
    expect(js.has(PDFName.of('A'))).toBe(false);
    expect(js.has(PDFName.of('AA'))).toBe(false);
    const raw = new TextDecoder('latin1').decode(output);
    expect(raw).not.toContain('/JavaScript');
    expect(raw).not.toContain('/EmbeddedFile');
  });

  it('sets the trailer ID to the UUID twice', () => {
    const raw = new TextDecoder('latin1').decode(output);
    expect(raw).toMatch(/\/ID \[ ?<0f8fad5bd9cb469fa16570867728950e> ?<0f8fad5bd9cb469fa16570867728950e> ?\]/i);
  });

  it('refuses what is not a PDF and reports broken files with the failure text', async () => {
    await expect(convertToPdfA(new TextEncoder().encode('<html>'), info)).rejects.toMatchObject({
      code: 'not-pdf',
      message: 'Il file non è un PDF leggibile',
    });
    const broken = new TextEncoder().encode('%PDF-1.7\n%garbage with no objects\n');
    const failure = await convertToPdfA(broken, info).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(PdfAError);
    expect(pdfaFailureText(failure)).toMatch(/^PDF\/A non riuscito: ./);
    expect(looksLikePdf(new Uint8Array([0x25, 0x50, 0x44]))).toBe(false);
  });

  it('shows a failure in the interface language', () => {
    installTranslations(english, 'en-GB');
    try {
      const text = pdfaFailureText(new PdfAError('not-pdf', 'Il file non è un PDF leggibile'));
      expect(text).toBe(`${english['PDF/A non riuscito: {msg}'].replace('{msg}', english['Il file non è un PDF leggibile'])}`);
    } finally {
      installTranslations({}, 'it-IT');
    }
  });
});
