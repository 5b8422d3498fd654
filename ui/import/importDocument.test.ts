// @vitest-environment jsdom
import { createServer, type Server } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import JSZip from 'jszip';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { BudgetExceeded, importBudgets } from './budgets';
import { prepareDocument, importDocument, type PreparedImport } from './importDocument';
import { fixtures, libreOffice, run, tempDir } from './testing/outside';
import { newThesis } from '../model/thesis';
import type { ContentNode } from '../model/types';
import { useThesis } from '../state/thesisStore';
import { useNotices } from '../state/notices';
import { useWindow } from '../state/windowStore';
import { clearPdfImport, usePdfImport } from './pdfImportStore';

const text = (node: ContentNode): string => (node.text ?? '') + (node.content ?? []).map(text).join('');
const blocks = (prepared: PreparedImport, title: string) => prepared.chapters.find((c) => c.title === title)?.content.content ?? [];
const headings = (nodes: ContentNode[]) => nodes.filter((n) => n.type === 'heading').map((n) => [n.attrs?.level, text(n)]);
const utf8 = (s: string) => new TextEncoder().encode(s);
const noPdf = async () => null;

describe('Word documents written by LibreOffice', () => {
  let prepared: PreparedImport;
  beforeAll(async () => {
    prepared = await prepareDocument('tesi.docx', libreOffice(join(fixtures, 'tesi.fodt'), 'docx', 'docx'));
  }, 120_000);

  it('takes the title paragraph as thesis title and leaves it out of every chapter', () => {
    expect(prepared.title).toBe('Il paesaggio agrario toscano');
    expect(prepared.chapters.map((c) => text(c.content)).join(' ')).not.toContain('agrario toscano');
  });

  it('makes a chapter of every top-level heading, with the numbering rules', () => {
    expect(prepared.chapters.map((c) => [c.title, c.numbered])).toEqual([
      ['Premessa', false],
      ['Introduzione', false],
      ['Le fonti', true],
      ['Il metodo', true],
      ['Conclusioni', false],
    ]);
    expect(text(prepared.chapters[0].content)).toBe('Questa premessa precede il primo capitolo.');
    // The "Capitolo 1" line before the heading goes with the typed number.
    expect(text(prepared.chapters[1].content)).toBe('Il tema della tesi è il paesaggio.');
  });

  it('strips section numbers from headings and keeps their level', () => {
    expect(headings(blocks(prepared, 'Le fonti'))).toEqual([
      [2, 'Gli archivi'],
      [3, 'I catasti leopoldini'],
    ]);
  });

  it('moves the embedded picture into the library and points the figure at it', () => {
    const figures = blocks(prepared, 'Le fonti').filter((n) => n.type === 'figure');
    expect(figures).toHaveLength(1);
    const key = String(figures[0].attrs?.imageId);
    expect(figures[0].attrs?.src).toBeNull();
    const image = prepared.images.get(key)!;
    expect(image).toMatchObject({ name: 'Immagine importata', width: 40, height: 30, license: 'unknown', licenseVerified: false });
    expect(image.src).toMatch(/^data:image\/png;base64,iVBOR/);
  });
});

describe('Word documents written by pandoc', () => {
  it('prefers the core-properties title and numbers chapters by their titles', async () => {
    const dir = tempDir();
    const md = join(dir, 'in.md');
    writeFileSync(
      md,
      '# Introduzione\n\nPerché questa tesi.\n\n# 1. Analisi\n\n## 2.3 Dati raccolti\n\nTesto *in corsivo*.\n\n#### Dettaglio\n\nAltro.\n',
    );
    run('pandoc', [md, '-s', '--metadata', 'title=Titolo scritto da pandoc', '-o', join(dir, 'out.docx')]);
    const prepared = await prepareDocument('out.docx', new Uint8Array(readFileSync(join(dir, 'out.docx'))));
    expect(prepared.title).toBe('Titolo scritto da pandoc');
    expect(prepared.chapters.map((c) => [c.title, c.numbered])).toEqual([
      ['Introduzione', false],
      ['Analisi', true],
    ]);
    const analysis = blocks(prepared, 'Analisi');
    expect(headings(analysis)).toEqual([[2, 'Dati raccolti']]);
    // Below level 3 a heading becomes ordinary text.
    expect(analysis.some((n) => n.type === 'paragraph' && text(n) === 'Dettaglio')).toBe(true);
  }, 60_000);
});

describe('Markdown, HTML and plain text', () => {
  it('reads a Markdown file of a Debian package', async () => {
    const readme = '/usr/share/doc/libglib2.0-0/README.md';
    const prepared = await prepareDocument('README.md', new Uint8Array(readFileSync(readme)));
    expect(prepared.title).toBe('README');
    expect(prepared.chapters.map((c) => c.title)).toEqual(['GLib']);
    expect(headings(prepared.chapters[0].content.content).map((h) => h[1])).toEqual(
      expect.arrayContaining(['Installation', 'Supported versions', 'Reporting bugs']),
    );
    expect(prepared.chapters[0].content.content.every((n) => typeof n.attrs?.id === 'string')).toBe(true);
  });

  it.each([
    [
      'numbered Markdown titles',
      'tesi.md',
      '# Introduzione\n\nA.\n\n# 1. Metodo\n\nB.\n',
      [
        ['Introduzione', false],
        ['Metodo', true],
      ],
    ],
    ['no first-level heading', 'appunti.md', '## 3 Parte\n\nTesto.', [['appunti', true]]],
    [
      'chapter words and roman numerals',
      'x.html',
      '<h1>Chapter IV: Results</h1><p>r</p><h1>III) Dati</h1><p>d</p><h1>Cap. 2</h1><p>e</p><h1>Ringraziamenti</h1>',
      [
        ['Results', true],
        ['Dati', true],
        ['Capitolo', true],
        ['Ringraziamenti', false],
      ],
    ],
  ])('%s', async (_name, file, source, expected) => {
    const prepared = await prepareDocument(file, utf8(source));
    expect(prepared.chapters.map((c) => [c.title, c.numbered])).toEqual(expected);
  });

  it('takes the HTML title element as thesis title', async () => {
    const prepared = await prepareDocument(
      'pagina.html',
      utf8('<html><head><title> Titolo web </title></head><body><p>x</p></body></html>'),
    );
    expect(prepared.title).toBe('Titolo web');
  });

  it('splits plain text at blank lines, keeps line breaks and escapes markup', async () => {
    const prepared = await prepareDocument('note.txt', utf8('Prima riga\nseconda <b>riga</b>\n   \t\nSecondo paragrafo\r\n\r\nTerzo'));
    const content = prepared.chapters[0].content.content;
    expect(content.map((n) => n.type)).toEqual(['paragraph', 'paragraph', 'paragraph']);
    expect(content[0].content?.map((n) => n.type)).toEqual(['text', 'hardBreak', 'text']);
    expect(text(content[0])).toBe('Prima rigaseconda <b>riga</b>');
  });
});

describe('hostile documents', () => {
  it('sanitises scripts, handlers, javascript: links, frames and objects', async () => {
    const html =
      '<h1 onclick="alert(1)">Capitolo</h1><script>alert(1)</script><p onmouseover="x()">Testo <a href="javascript:alert(1)">link</a> ' +
      '<a href="https://example.org/">sito</a></p><iframe src="https://www.youtube.com/embed/abc"></iframe><iframe src="https://evil.example/"></iframe>' +
      '<object data="x.swf"></object><embed src="y.swf"><img src="https://tracker.example/pixel.png"><img src="x" onerror="alert(1)">';
    const prepared = await prepareDocument('ostile.html', utf8(html));
    const json = JSON.stringify(prepared.chapters);
    for (const bad of ['alert', 'javascript:', 'onclick', 'onmouseover', 'evil.example', 'swf', 'tracker.example', 'youtube']) {
      expect(json).not.toContain(bad);
    }
    expect(json).toContain('https://example.org/');
  });

  it('never fetches a picture a Word document links to outside itself', async () => {
    let requests = 0;
    const server: Server = createServer((_req, res) => {
      requests++;
      res.end();
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const port = (server.address() as { port: number }).port;
    try {
      const prepared = await prepareDocument('linked.docx', await linkedImageDocx(`http://127.0.0.1:${port}/foto.png`)).catch(
        (error: Error) => error,
      );
      expect(requests).toBe(0);
      if (!(prepared instanceof Error)) expect(JSON.stringify(prepared.chapters)).not.toContain('127.0.0.1');
    } finally {
      server.close();
    }
  });

  it('refuses a Word package that unpacks to gigabytes', async () => {
    const dir = tempDir();
    const bomb = join(dir, 'bomb.docx');
    run('python3', [
      '-c',
      'import sys, zipfile\n' +
        'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n' +
        '  z.writestr("[Content_Types].xml", "<Types/>")\n' +
        '  with z.open("word/document.xml", "w", force_zip64=True) as f:\n' +
        '    chunk = b" " * (1 << 24)\n' +
        '    for _ in range(64): f.write(chunk)\n',
      bomb,
    ]);
    const bytes = new Uint8Array(readFileSync(bomb));
    expect(bytes.length).toBeLessThan(4 << 20);
    const error = await prepareDocument('bomb.docx', bytes).catch((e: Error) => e);
    expect(error).toBeInstanceOf(BudgetExceeded);
    expect((error as Error).message).toBe('il file decompresso supera il limite di 256 MB');
  }, 120_000);

  it('refuses XML with entity definitions (billion laughs)', async () => {
    const laughs =
      '<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">' +
      '<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>' +
      '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&lol3;</w:t></w:r></w:p></w:body></w:document>';
    const error = await prepareDocument('lol.docx', await minimalDocx(laughs)).catch((e: Error) => e);
    expect((error as Error).message).toBe('il documento contiene definizioni di entità XML, non ammesse');
  });

  it('refuses a 50 MB Markdown file by its text budget', async () => {
    const big = new Uint8Array(50 * 1024 * 1024).fill(0x61);
    const error = await prepareDocument('grande.md', big).catch((e: Error) => e);
    expect(error).toBeInstanceOf(BudgetExceeded);
    expect((error as BudgetExceeded).budget).toBe('textChars');
  });

  it('counts text, not the pictures carried inside, against the text budget', async () => {
    const limits = { ...importBudgets, textChars: 2000 };
    const picture = `data:image/png;base64,${readFileSync(join(fixtures, 'pixel.png')).toString('base64')}${'A'.repeat(8000)}`;
    const withPicture = await prepareDocument('foto.html', utf8(`<p>Breve.</p><img src="${picture}">`), limits);
    expect(withPicture.chapters).toHaveLength(1);
    const error = await prepareDocument('lungo.html', utf8(`<p>${'parola '.repeat(400)}</p>`), limits).catch((e: Error) => e);
    expect(error).toBeInstanceOf(BudgetExceeded);
    expect((error as Error).message).toBe('il testo supera il limite di 2000 caratteri');
  });

  it('refuses a file that is not a Word package', async () => {
    const error = await prepareDocument('finto.docx', utf8('non sono uno zip')).catch((e: Error) => e);
    expect((error as Error).message).toBe('il file non è un documento Word leggibile');
  });
});

describe('importing into the window', () => {
  beforeEach(() => {
    useThesis.getState().close();
    useNotices.setState({ toast: null });
  });

  it('appends chapters and library images to the open thesis', async () => {
    useThesis.getState().load(newThesis({ title: 'Aperta' }), null);
    const before = useThesis.getState().project!.chapters.length;
    const png = readFileSync(join(fixtures, 'pixel.png')).toString('base64');
    const ok = await importDocument(
      'cap.html',
      utf8(`<h1>Nuovo</h1><p>x</p><figure><img src="data:image/png;base64,${png}"><figcaption>Una mappa</figcaption></figure>`),
      noPdf,
    );
    expect(ok).toBe(true);
    const project = useThesis.getState().project!;
    expect(project.chapters).toHaveLength(before + 1);
    expect(project.meta.title).toBe('Aperta');
    const figure = project.chapters.at(-1)!.content.content.find((n) => n.type === 'figure')!;
    const image = project.images.find((i) => i.id === figure.attrs?.imageId);
    expect(image?.name).toBe('Una mappa');
    expect(useNotices.getState().toast?.text).toBe('Importati 1 capitoli da cap.html');
  });

  it('leaves the open thesis as it was when the import fails', async () => {
    useThesis.getState().load(newThesis({ title: 'Aperta' }), null);
    const before = useThesis.getState().project;
    const ok = await importDocument('rotto.docx', utf8('PK no'), noPdf);
    expect(ok).toBe(false);
    expect(useThesis.getState().project).toBe(before);
    expect(useNotices.getState().toast).toMatchObject({
      kind: 'error',
      text: 'Importazione non riuscita: il file non è un documento Word leggibile',
    });
  });

  it('creates a thesis titled by the document when none is open, and none on failure', async () => {
    expect(await importDocument('vuoto.docx', utf8('x'), noPdf)).toBe(false);
    expect(useThesis.getState().project).toBeNull();
    expect(await importDocument('Relazione.md', utf8('# Introduzione\n\nTesto\n\n# Metodo\n\nAltro'), noPdf)).toBe(true);
    const project = useThesis.getState().project!;
    expect(project.meta.title).toBe('Relazione');
    expect(project.chapters.map((c) => c.title)).toEqual(['Introduzione', 'Metodo']);
    expect(useNotices.getState().toast?.text).toBe('Tesi creata da Relazione.md: 2 capitoli');
  });

  it('sends a PDF to the PDF dialog with a thesis open, and refuses it while the thesis is frozen', async () => {
    useThesis.getState().load(newThesis({ title: 'Aperta' }), null);
    const bytes = utf8('%PDF-1.4');
    expect(await importDocument('Allegato.PDF', bytes, noPdf)).toBe(true);
    expect(usePdfImport.getState().file).toEqual({ name: 'Allegato.PDF', bytes });
    expect(useWindow.getState().dialog).toBe('pdfImport');
    useWindow.getState().closeDialog();
    clearPdfImport();
    useThesis.getState().freeze({ at: Date.now() } as never);
    expect(await importDocument('Allegato.pdf', bytes, noPdf)).toBe(false);
    expect(useWindow.getState().dialog).toBeNull();
    expect(useNotices.getState().toast?.text).toBe('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.');
  });

  it('refuses a scanned PDF as a new thesis', async () => {
    expect(await importDocument('scansione.pdf', utf8('%PDF'), noPdf)).toBe(false);
    expect(useNotices.getState().toast?.text).toBe(
      'Importazione non riuscita: Il PDF non contiene testo (è una scansione): crea la tesi e allegalo come pagine bloccate',
    );
  });
});

async function minimalDocx(documentXml: string, rels = ''): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file(
    '[Content_Types].xml',
    '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
  );
  zip.file(
    '_rels/.rels',
    '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
  );
  zip.file('word/document.xml', documentXml);
  if (rels) zip.file('word/_rels/document.xml.rels', rels);
  return zip.generateAsync({ type: 'uint8array' });
}

function linkedImageDocx(address: string): Promise<Uint8Array> {
  const doc =
    '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">' +
    '<w:body><w:p><w:r><w:t>Prima della foto</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/><wp:docPr id="1" name="Foto"/>' +
    '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="foto.png"/><pic:cNvPicPr/></pic:nvPicPr>' +
    '<pic:blipFill><a:blip r:link="rId9"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p></w:body></w:document>';
  const rels = `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="${address}" TargetMode="External"/></Relationships>`;
  return minimalDocx(doc, rels);
}

afterAll(() => useThesis.getState().close());
