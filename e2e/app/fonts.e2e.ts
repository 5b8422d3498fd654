// Every catalogue font as a print shop and a text extractor see it: a small thesis opened in
// one running app, paginated in the preview, printed by the host and saved as PDF/A, then
// read back with poppler and qpdf. Italian hyphenation is checked against pyphen's reading
// of the same libhyphen patterns.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fontCatalogue } from '../../ui/export/fonts';
import { fn, h, p, txt } from '../../ui/export/testing/sample';
import { fontLines, pageCount, run } from '../../ui/export/testing/pdfpages';
import { normalizeThesis } from '../../ui/model/thesis';
import { serializeThesis } from '../../ui/storage/fileformat';
import { AppSession, runApp, waitFor } from './harness';
import { click, waitForNoText, waitForText } from './page';

/** Words with ligatures, typographic and straight quotes and apostrophes. */
const ligatures = 'L’efficienza dell’ufficio fluisce: traffico, affluenza e “piani” finanziari nell’officina di Bibliografia.';
const quotes = 'Un\'affermazione «tra caporali», ‘singole’ e "dritte": l’effetto è identico, afflitto e sofficissimo.';
const noted = 'Il flusso dei fiumi ha una nota';
const note = 'Nota a piè di pagina sul flusso.';
/** Long Italian words that cannot all fit at line ends: the paragraph must hyphenate. */
const italian = [
  'La progettazione partecipata dell’infrastruttura ciclopedonale richiede un’amministrazione consapevole:',
  'l’interconnessione tra trasporto pubblico, riqualificazione urbanistica e rigenerazione ambientale',
  'trasforma profondamente l’accessibilità quotidiana dei quartieri periferici, moltiplicando le',
  'opportunità di socializzazione, di partecipazione democratica e di responsabilizzazione collettiva',
  'nella pianificazione metropolitana contemporanea e nella razionalizzazione amministrativa.',
].join(' ');

function fontThesis(font: string, label: string) {
  return normalizeThesis({
    id: `font${font}`.padEnd(10, '0').slice(0, 10),
    meta: {
      title: `Prova di stampa ${label}`,
      author: 'Anna Rossi',
      university: 'Università di Bologna',
      academicYear: '2025/26',
      font,
      languages: { primary: 'it', secondary: [] },
    },
    layout: {},
    chapters: [
      {
        id: 'chapter001',
        title: 'Caratteri',
        content: {
          type: 'doc',
          content: [
            h(2, 'sec0000001', 'Legature e virgolette'),
            p(txt(ligatures)),
            p(txt(quotes)),
            p(txt(noted), fn('fnFont0001', note), txt('.')),
            p(txt(italian)),
            p(txt(italian)),
          ],
        },
      },
    ],
  });
}

interface Printed {
  label: string;
  /** The PDF the host printed from the preview. */
  printed: string;
  /** The PDF/A saved from the same preview. */
  archived: string;
}

let app: AppSession;
const results: Printed[] = [];

beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  // The figures the release notes quote: fonts and file size per catalogue font.
  for (const result of results) {
    const size = existsSync(result.printed) ? statSync(result.printed).size : 0;
    console.info(`${result.label}: ${size} bytes\n${run('pdffonts', [result.printed])}`);
  }
  await app?.close();
  if (!process.env.VELMAR_KEEP_E2E) app?.removeFolders();
});

/** Opens the thesis in the running app, previews it and prints it both ways. */
async function printFont(font: string, label: string): Promise<Printed> {
  const dir = join(app.folders.work, font);
  mkdirSync(dir, { recursive: true });
  const thesis = fontThesis(font, label);
  const file = join(dir, `${font}.velmar`);
  writeFileSync(file, serializeThesis(thesis));
  const handedOver = await runApp([file], app.folders);
  expect(handedOver.code, handedOver.stderr).toBe(0);
  await waitForText(app, thesis.meta.title, 30_000);
  await app.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));`);
  await click(app, 'Anteprima e stampa', true);
  await waitForText(app, /\d+ pagine/, 120_000);

  const printed = join(dir, `${font}.pdf`);
  writeFileSync(printed, Buffer.from(await app.invoke<string>('print_to_pdf', { widthPt: 595.28, heightPt: 841.89 }), 'base64'));
  const archived = join(dir, `${font}-pdfa.pdf`);
  await app.invoke('test_dialog_answer', { answer: archived });
  await click(app, 'Salva PDF/A');
  await waitFor('the PDF/A file', async () => (existsSync(archived) && pageCount(archived) > 0 ? true : undefined), 120_000);
  await click(app, 'Chiudi anteprima');
  await waitForNoText(app, 'Chiudi anteprima');
  const result = { label, printed, archived };
  results.push(result);
  return result;
}

/** pdftotext's reading-order text (which joins hyphenated line ends again), spaces collapsed. */
function joinedText(path: string): string {
  return run('pdftotext', [path, '-']).replace(/\s+/g, ' ');
}

/** The words a justified paragraph was broken at, as printed: "progetta" + "zione", … */
function hyphenatedWords(path: string, paragraph: string): { word: string; at: number }[] {
  const words = new Set(paragraph.split(/[\s:,.]+/).map((word) => word.replace(/^.*’/, '')));
  const lines = run('pdftotext', ['-layout', path, '-']).split('\n');
  const found = [];
  for (let i = 0; i + 1 < lines.length; i++) {
    const head = /(\p{L}+)[-\u2010]$/u.exec(lines[i].trimEnd());
    const tail = /^(\p{L}+)/u.exec(lines[i + 1].trimStart());
    if (head && tail && words.has(head[1] + tail[1])) found.push({ word: head[1] + tail[1], at: head[1].length });
  }
  return found;
}

/** Where the Italian patterns allow a break in each word (pyphen reading the same dictionaries). */
function italianBreaks(words: string[]): number[][] {
  const script =
    'import json, sys, pyphen\nd = pyphen.Pyphen(lang="it_IT")\nprint(json.dumps([d.positions(w) for w in json.loads(sys.argv[1])]))';
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, JSON.stringify(words)], { encoding: 'utf8' })) as number[][];
}

describe.each(fontCatalogue.map((font) => [font.id, font.label] as const))('the thesis printed in %s', (id, label) => {
  let printed: Printed;
  beforeAll(async () => {
    printed = await printFont(id, label);
  }, 300_000);

  it('embeds every font as a real font with a name, in the print and in the PDF/A', () => {
    for (const file of [printed.printed, printed.archived]) {
      const fonts = fontLines(file);
      expect(fonts.length, file).toBeGreaterThan(0);
      for (const line of fonts) {
        // Columns by pattern, not position: long names push the others right.
        const columns = /^(\S+)\s+(.+?)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$/.exec(line);
        expect(columns, line).not.toBeNull();
        const [, name, type, , embedded] = columns!;
        expect(type, line).toMatch(/^(CID TrueType|TrueType)$/);
        expect(embedded, line).toBe('yes');
        expect(name, line).toMatch(/^([A-Z]{6}\+)?[A-Za-z][A-Za-z0-9-]+$/);
      }
    }
  });

  it('extracts the text word for word: ligatures, quotes, apostrophes and letter-spaced capitals', () => {
    for (const file of [printed.printed, printed.archived]) {
      const text = joinedText(file);
      for (const paragraph of [
        ligatures,
        quotes,
        `${noted}1.`,
        italian,
        `1 ${note}`,
        'UNIVERSITÀ DI BOLOGNA',
        'TESI DI LAUREA MAGISTRALE',
        'CAPITOLO 1',
      ])
        expect(text, file).toContain(paragraph);
    }
  });

  it('prints the footnote with its own number and no list marker', () => {
    const lines = run('pdftotext', ['-layout', printed.printed, '-']).split('\n');
    const at = lines.findIndex((line) => line.includes(note));
    expect(at).toBeGreaterThan(0);
    // The number is set as a superscript: a line of its own just above, or at the line start.
    const numbered = lines[at].trim() === note ? `${lines[at - 1].trim()} ${note}` : lines[at].trim();
    expect(numbered).toBe(`1 ${note}`);
    expect(lines.join('\n')).not.toMatch(/[•◦▪●]/u);
  });

  it('hyphenates the justified Italian paragraph at Italian break points', () => {
    const broken = hyphenatedWords(printed.printed, italian);
    expect(broken.length).toBeGreaterThan(0);
    const allowed = italianBreaks(broken.map((b) => b.word));
    broken.forEach((b, i) => expect(allowed[i], b.word).toContain(b.at));
  });

  it('keeps the PDF/A structurally clean', () => {
    const check = spawnSync('qpdf', ['--check', printed.archived], { encoding: 'utf8' });
    expect(check.status, check.stdout + check.stderr).toBe(0);
    expect(run('pdfinfo', ['-meta', printed.archived])).toContain('<pdfaid:part>2</pdfaid:part>');
  });
});
