import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { bibtexNames, parseBibtex } from './bibtex';
import { ImportError, importLimits } from './imported';
import { decodeLatex } from './latex';

describe('LaTeX decoding', () => {
  it.each([
    ["{\\'{e}}", 'é'],
    ["{\\'e}", 'é'],
    ["\\'{e}", 'é'],
    ["\\'a \\'e \\'i \\'o \\'u", 'á é í ó ú'],
    ['\\`a \\`e \\`i \\`o \\`u', 'à è ì ò ù'],
    ['\\"a \\"o \\"u', 'ä ö ü'],
    ['Espa\\~na', 'España'],
    ['\\c c \\c{c} Fran\\c{c}ois', 'ç ç François'],
    ['Stra\\ss e', 'Straße'],
    ["\\'E \\`E \\`A", 'É È À'],
    ["\\'\\i \\`\\i {\\'{\\i}}", 'í ì í'],
    ['Smith \\& Wesson, 10\\%, a\\_b', 'Smith & Wesson, 10%, a_b'],
    ['12--15, a---b', '12–15, a—b'],
    ["{\\v{S}}koda, \\u{g}, {\\o}ystein, \\L{}\\'od\\'z", 'Škoda, ğ, øystein, Łódź'],
    ['The {\\TeX book} and \\emph{Ulisse}', 'The TeXbook and Ulisse'],
    ['{{Nested}  {braces}}\n  and   space', 'Nested braces and space'],
    ['Un \\{gruppo\\} letterale', 'Un {gruppo} letterale'],
    ['methodology\\hyphen independent', 'methodology-independent'],
    ['\\noopsort{1973}Seconda', 'Seconda'],
  ])('%j → %j', (latex, text) => expect(decodeLatex(latex)).toBe(text));
});

describe('BibTeX names', () => {
  it.each([
    [
      'Rode, Primo and Duvoziz, Rovoz',
      [
        ['Rode', 'Primo'],
        ['Duvoziz', 'Rovoz'],
      ],
    ],
    [
      'Primo Rode AND Maria Grazia Deledda',
      [
        ['Rode', 'Primo'],
        ['Deledda', 'Maria Grazia'],
      ],
    ],
    ['Ludwig van Beethoven', [['van Beethoven', 'Ludwig']]],
    [
      '{Barnes and Noble} and {World Health Organization}',
      [
        ['Barnes and Noble', ''],
        ['World Health Organization', ''],
      ],
    ],
    ['Ford, Jr., Henry', [['Ford Jr.', 'Henry']]],
    [
      "Gauss, Carl Friedrich and Erd{\\H{o}}s, P{\\'a}l and others",
      [
        ['Gauss', 'Carl Friedrich'],
        ['Erdős', 'Pál'],
      ],
    ],
    ['Aristotle', [['Aristotle', '']]],
  ])('%j', (raw, expected) => {
    expect(bibtexNames(raw).map((name) => [name.family, name.given])).toEqual(expected);
  });
});

describe('BibTeX entries', () => {
  const one = (text: string) => parseBibtex(text).sources[0];

  it('maps types and fields', () => {
    const text = `
@string{ein = "Einaudi"}
% a comment line with an @ sign: mario@example.org
@Book{levi58,
  Author = {Levi, Primo},
  title = "Se questo {\\\`e} un uomo",
  publisher = ein # { editore},
  address = {Torino}, year = 1958, edition = {2}, isbn = {978-88-06-21925-3},
  month = jan,
}
@comment{ @article{hidden, title={Non importare}} }
@InCollection{cap, author={Neri, Giulia}, editor={Verdi, Luca and Bianchi, Anna}, title={Capitolo}, booktitle={Raccolta},
  publisher={Il Mulino}, location={Bologna}, date={2019-04-01}, pages={101--120}, doi={10.1000/xyz\\_1}}
@article(paren, title={Tra parentesi}, journaltitle={Rivista}, number={3}, issue={9}, volume={12})
@misc{sito, title={Una pagina}, url={https://example.org/~rossi/a\\_b}, urldate={2024-03-05}}
@misc{varia, title={Senza indirizzo}, note={nota privata}}
@phdthesis{tesi, title={Tesi}, school={Università di Pavia}, year={circa 2001}}
@techreport{r, title={R}, institution={Istat}}
@unknowntype{u, title={Tipo sconosciuto}}
@preamble{"\\newcommand{\\noopsort}[1]{}"}
`;
    const { sources, skipped } = parseBibtex(text);
    expect(skipped).toEqual([]);
    expect(sources.map((source) => [source.type, source.title])).toEqual([
      ['book', 'Se questo è un uomo'],
      ['chapter', 'Capitolo'],
      ['article', 'Tra parentesi'],
      ['web', 'Una pagina'],
      ['other', 'Senza indirizzo'],
      ['thesis', 'Tesi'],
      ['report', 'R'],
      ['other', 'Tipo sconosciuto'],
    ]);
    expect(sources[0]).toMatchObject({
      authors: [{ family: 'Levi', given: 'Primo' }],
      publisher: 'Einaudi editore',
      place: 'Torino',
      year: '1958',
      edition: '2',
      isbn: '978-88-06-21925-3',
    });
    expect(sources[1]).toMatchObject({
      editors: [
        { family: 'Verdi', given: 'Luca' },
        { family: 'Bianchi', given: 'Anna' },
      ],
      container: 'Raccolta',
      place: 'Bologna',
      year: '2019',
      pages: '101–120',
      doi: '10.1000/xyz_1',
    });
    expect(sources[2]).toMatchObject({ container: 'Rivista', issue: '3', volume: '12' });
    expect(sources[3]).toMatchObject({ url: 'https://example.org/~rossi/a_b', accessed: '2024-03-05' });
    expect(sources[4].note).toBe('nota privata');
    expect(sources[5]).toMatchObject({ institution: 'Università di Pavia', year: '2001' });
    expect(sources[6].institution).toBe('Istat');
  });

  it('takes missing fields from the crossref parent', () => {
    const source = one(
      '@incollection{c, title={Parte}, crossref={raccolta}, pages={1-2}}\n@collection{raccolta, title={Il volume}, publisher={Laterza}, year={2001}}',
    );
    expect(source).toMatchObject({ type: 'chapter', container: 'Il volume', publisher: 'Laterza', year: '2001' });
  });

  const malformed: Array<[string, string, string[], Array<[string, string]>]> = [
    // name, file, titles imported, [key, reason] skipped
    ['an unbalanced brace', '@article{a, title={Aperta}\n@book{b, title={Chiusa}}', ['Chiusa'], [['a', 'parentesi non bilanciate']]],
    [
      'a brace that never closes at the end',
      '@book{b, title={Chiusa}}\n@book{c, title={Mai chiusa',
      ['Chiusa'],
      [['c', 'parentesi non bilanciate']],
    ],
    ['a missing key', '@book{title={Senza chiave}, year=2000}', ['Senza chiave'], []],
    ['an empty key', '@book{, title={Chiave vuota}}', ['Chiave vuota'], []],
    ['a missing title', '@book{k, author={Rossi, M.}}', [], [['k', 'voce senza titolo']]],
    ['a field without value', '@book{k, title={T}, garbage, year=1999}', ['T'], []],
    ['a stray @ and text between entries', 'scrivi a rossi@uni.it\n@ \n@book{k, title={T}}', ['T'], []],
    [
      'an undefined macro',
      '@book{k, title={T}, publisher=ignoto}\n@book{m, title=ignoto}',
      ['T'],
      [['m', 'voce senza titolo (macro non definita: ignoto)']],
    ],
    ['only comments', '% nulla\n@comment{x}\n@comment senza parentesi\n', [], []],
    ['empty text', '', [], []],
    ['a byte-order mark', '\ufeff@book{k, title={T}}', ['T'], []],
  ];
  it.each(malformed)('with %s imports what it can and reports the rest', (_name, text, titles, skipped) => {
    const result = parseBibtex(text);
    expect(result.sources.map((source) => source.title)).toEqual(titles);
    expect(result.skipped.map((entry) => [entry.key, entry.reason])).toEqual(skipped);
  });

  it('reports the line of a skipped entry', () => {
    expect(parseBibtex('\n\n@book{k}\n').skipped[0].line).toBe(3);
  });

  it('refuses a text over the size limit and stops at the time limit, keeping what was read', () => {
    expect(() => parseBibtex('x'.repeat(101), { maxChars: 100, maxMillis: 1000 })).toThrow(ImportError);
    let now = 0;
    const entries = Array.from({ length: 200 }, (_, i) => `@book{k${i}, title={T${i}}}`).join('\n');
    const result = parseBibtex(entries, { maxChars: 1e9, maxMillis: 5 }, () => (now += 10));
    expect(result.sources.length).toBeGreaterThan(0);
    expect(result.sources.length).toBeLessThan(200);
    expect(result.skipped.at(-1)!.reason).toMatch(/tempo esaurito/);
  });

  it('reads a 10 MB file with unbalanced entries scattered through it', () => {
    const good =
      '@article{k, author={Rossi, Mario and Bianchi, Anna}, title={Un titolo {\\`e} lungo}, journal={Rivista}, year={2020}, pages={1--10}}\n';
    const bad = '@book{rotto, title={Senza fine\n';
    let text = '';
    let expected = 0;
    for (let i = 0; text.length < 10 * 1024 * 1024; i++) {
      if (i % 100 === 99) text += bad;
      else {
        text += good;
        expected++;
      }
    }
    // No time limit here: this checks recovery, and a busy machine must not cut the file short.
    const result = parseBibtex(text, { maxChars: importLimits.maxChars, maxMillis: Number.POSITIVE_INFINITY });
    expect(result.sources.length).toBe(expected);
    expect(result.skipped.every((entry) => entry.reason === 'parentesi non bilanciate')).toBe(true);
  });

  it('a file of unclosed entries on one line ends without hanging', () => {
    const result = parseBibtex('@book{a, title={x '.repeat(200_000));
    expect(result.sources).toEqual([]);
  });
});

// Real files written by others, shipped by Debian's texlive-bibtex-extra and texlive-latex-extra.
const texRoot = '/usr/share/texlive/texmf-dist/bibtex/bib';
// Read on first use, so that a missing package fails the tests that need it.
let realFilesRead: string[] | null = null;
function realFiles(): string[] {
  realFilesRead ??= [requirePath(texRoot, 'texlive-bibtex-extra'), '/usr/share/doc/texlive-doc']
    .filter((root) => existsSync(root))
    .flatMap(listBib);
  return realFilesRead;
}

function requirePath(path: string, debianPackage: string): string {
  if (!existsSync(path)) throw new Error(`${path} is missing: install the Debian package ${debianPackage} (./velmar setup does)`);
  return path;
}

function listBib(dir: string): string[] {
  const found: string[] = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) found.push(...listBib(path));
    else if (name.endsWith('.bib')) found.push(path);
  }
  return found;
}

/** Entries counted independently: "@type{" or "@type(" at the start of a line, not string/comment/preamble. */
function countEntries(text: string): number {
  let count = 0;
  for (const match of text.matchAll(/^[ \t]*@\s*([A-Za-z][\w-]*)\s*[{(]/gm))
    if (!['string', 'comment', 'preamble'].includes(match[1].toLowerCase())) count++;
  return count;
}

describe('real-world BibTeX files', () => {
  it('imports every file whole: each entry becomes a source or is reported', () => {
    expect(realFiles().length).toBeGreaterThan(100);
    const malformed: string[] = [];
    let imported = 0;
    for (const path of realFiles()) {
      const text = readFileSync(path, 'utf8');
      const result = parseBibtex(text);
      imported += result.sources.length;
      if (!path.endsWith('btxdoc.bib')) expect(result.sources.length + result.skipped.length, path).toBe(countEntries(text));
      for (const entry of result.skipped)
        if (!entry.reason.startsWith('voce senza titolo'))
          malformed.push(`${path.split('/').pop()}:${entry.line}:${entry.key}: ${entry.reason}`);
    }
    expect(imported).toBeGreaterThan(10_000);
    // The one entry in these files that really is broken: a quoted value opened with {" and never closed.
    expect(malformed).toEqual(['frankenstein.bib:419:beckett:dream: parentesi non bilanciate']);
  });

  // BibTeX itself as the oracle: a tiny style that writes each entry's key and whether it
  // has a title. Files where BibTeX reports errors (it gives up on the rest of a file after a
  // broken entry, where this importer skips just that entry) are compared only by count above.
  it('reads the same entries as BibTeX does', () => {
    requirePath('/usr/bin/bibtex', 'texlive-binaries');
    const dir = mkdtempSync(join(tmpdir(), 'velmar-bibtex-'));
    try {
      writeFileSync(
        join(dir, 'keys.bst'),
        'ENTRY { title } {} {}\nFUNCTION {emit} { cite$ write$ " " write$ title empty$ { "0" } { "1" } if$ write$ newline$ }\nFUNCTION {default.type} { emit }\nREAD\nITERATE {call.type$}\n',
      );
      writeFileSync(join(dir, 'run.aux'), '\\citation{*}\n\\bibstyle{keys}\n\\bibdata{src}\n');
      let compared = 0;
      // The large files are left to the count check above, to keep this test quick.
      for (const path of realFiles().filter((file) => statSync(file).size < 300_000)) {
        const text = readFileSync(path, 'utf8');
        writeFileSync(join(dir, 'src.bib'), text);
        const run = spawnSync('bibtex', ['-terse', 'run'], { cwd: dir, encoding: 'utf8' });
        if (/error message/.test(run.stdout + run.stderr) || run.status !== 0) continue;
        const lines = readFileSync(join(dir, 'run.bbl'), 'utf8').split('\n').filter(Boolean);
        const titled = lines.filter((line) => line.endsWith(' 1')).map((line) => line.slice(0, -2));
        const untitled = lines.filter((line) => line.endsWith(' 0')).map((line) => line.slice(0, -2));
        const result = parseBibtex(text);
        expect(result.keys, path).toEqual(titled);
        expect(
          result.skipped.map((entry) => entry.key),
          path,
        ).toEqual(untitled);
        compared++;
      }
      expect(compared).toBeGreaterThan(100);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }, 120_000);

  it('biblatex-examples.bib gives the fields a reader expects', () => {
    const { sources, skipped } = parseBibtex(readFileSync(join(texRoot, 'biblatex/biblatex/biblatex-examples.bib'), 'utf8'));
    expect(sources).toHaveLength(90);
    expect(skipped.map((entry) => entry.key)).toEqual(['set', 'stdmodel']);
    const byTitle = (start: string) => sources.find((source) => source.title.startsWith(start))!;
    expect(byTitle('Comparison of methods')).toMatchObject({
      type: 'article',
      authors: [
        { family: 'Sigfridsson', given: 'Emma' },
        { family: 'Ryde', given: 'Ulf' },
      ],
      container: 'Journal of Computational Chemistry',
      year: '1998',
      volume: '19',
      issue: '4',
      pages: '377-395',
      doi: '10.1002/(SICI)1096-987X(199803)19:4<377::AID-JCC1>3.0.CO;2-P',
    });
    expect(byTitle('The Limitations of Human Knowledge')).toMatchObject({
      type: 'chapter',
      title: 'The Limitations of Human Knowledge According to Al-Farabi, ibn Bajja, and Maimonides',
      editors: [{ family: 'Twersky', given: 'Isadore' }],
      container: 'Studies in Medieval Jewish History and Literature',
      publisher: 'Harvard University Press',
      place: 'Cambridge, Mass.',
      year: '1979',
    });
    expect(byTitle('The TeXbook')).toMatchObject({
      type: 'book',
      authors: [{ family: 'Knuth', given: 'Donald E.' }],
      publisher: 'Addison-Wesley',
    });
    expect(byTitle('CTAN')).toMatchObject({
      type: 'web',
      title: 'CTAN: The Comprehensive TeX Archive Network',
      url: 'http://www.ctan.org',
      accessed: '2006-10-01',
      year: '2006',
    });
    expect(byTitle('Effect of immobilization').authors.slice(0, 2)).toEqual([
      { family: 'Aksın', given: 'Özge' },
      { family: 'Türkmen', given: 'Hayati' },
    ]);
    expect(byTitle('Effect of immobilization').container).toBe('J. Organomet. Chem.');
    for (const source of sources) expect(source.title, source.title).not.toMatch(/[\\{}]/);
  });
});
