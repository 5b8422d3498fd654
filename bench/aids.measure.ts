// Writing aids on realistic data: note numbering of the generated thesis, BibTeX import
// of 2,000 entries, and the Hunspell engine beside native hunspell on Debian's Italian
// dictionary.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { afterAll, it } from 'vitest';
import { parseBibtex } from '../ui/bibliography/bibtex';
import { buildNotesIndex } from '../ui/citations/notesindex';
import { HunspellEngine } from '../ui/spelling/hunspell/engine';
import { generateThesis } from './generate';
import { median, percentile, printFigures, type Figure } from './report';

const figures: Figure[] = [];
afterAll(() => printFigures('writing aids (Node)', figures));

function timeRuns(runs: number, work: () => unknown): number[] {
  work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    samples.push(performance.now() - start);
  }
  return samples;
}

it('numbers the notes of the generated thesis', () => {
  const thesis = generateThesis();
  const json = JSON.stringify(thesis.chapters);
  figures.push({
    name: 'buildNotesIndex, 300-page thesis (median of 20)',
    value: median(timeRuns(20, () => buildNotesIndex(thesis, thesis.meta.languages.primary))),
    unit: 'ms',
    floor: { name: 'JSON.stringify of the chapters', value: median(timeRuns(5, () => JSON.stringify(thesis.chapters))) },
    goal: '< 10 ms',
  });
  void json;
});

it('imports 2,000 BibTeX entries', () => {
  const entries = Array.from({ length: 2000 }, (_, i) =>
    [
      '@book{key' + i + ',',
      '  author = {Rossi, Mario and Bianchi, Anna},',
      '  title = {Citt{\\`a} lente e mobilit{\\`a} dolce, volume ' + i + '},',
      '  publisher = {Laterza},',
      '  address = {Roma-Bari},',
      '  year = {' + (1950 + (i % 70)) + '}',
      '}',
      '',
    ].join('\n'),
  ).join('\n');
  figures.push({
    name: 'BibTeX import, 2,000 entries (median of 5)',
    value: median(timeRuns(5, () => parseBibtex(entries))),
    unit: 'ms',
    floor: { name: 'JSON.parse of the same size', value: median(timeRuns(5, () => JSON.parse(JSON.stringify({ text: entries })))) },
    goal: '< 500 ms',
  });
});

const aff = '/usr/share/hunspell/it_IT.aff';
const dic = '/usr/share/hunspell/it_IT.dic';

it.runIf(existsSync(aff) && existsSync(dic))('loads and checks with Debian’s Italian dictionary beside native hunspell', () => {
  const affText = readFileSync(aff, 'latin1');
  const dicText = readFileSync(dic, 'latin1');
  const loadStart = performance.now();
  const engine = HunspellEngine.fromText(affText, dicText);
  const loadMs = performance.now() - loadStart;
  const nativeLoad = timeRuns(3, () => execFileSync('hunspell', ['-d', '/usr/share/hunspell/it_IT', '-l'], { input: '' }));
  figures.push({
    name: 'load it_IT',
    value: loadMs,
    unit: 'ms',
    floor: { name: 'native hunspell start-up with it_IT', value: median(nativeLoad) },
    goal: '≤ 3× native',
  });

  const words = readFileSync(new URL('../ui/spelling/fixtures/words-it.txt', import.meta.url), 'utf8')
    .split('\n')
    .filter(Boolean);
  const text = Array.from({ length: Math.ceil(100_000 / words.length) }, () => words)
    .flat()
    .slice(0, 100_000);
  const checkStart = performance.now();
  for (const word of text) engine.check(word);
  const ours = performance.now() - checkStart;
  const nativeStart = performance.now();
  execFileSync('hunspell', ['-d', '/usr/share/hunspell/it_IT', '-l', '-i', 'utf-8'], { input: text.join('\n'), maxBuffer: 64 << 20 });
  const native = performance.now() - nativeStart;
  figures.push({
    name: 'check 100,000 words',
    value: ours,
    unit: 'ms',
    floor: { name: 'native hunspell -l (with its start-up)', value: native },
    goal: 'at least half of native speed',
  });

  const misspelt = words.slice(0, 200).map((w) => (w.length > 3 ? w.slice(0, 2) + w[3] + w[2] + w.slice(4) : `${w}x`));
  const suggest = misspelt.map((w) => {
    const start = performance.now();
    engine.suggest(w);
    return performance.now() - start;
  });
  figures.push({ name: 'suggestions for 200 misspellings, p95', value: percentile(suggest, 95), unit: 'ms', goal: 'p95 ≤ 120 ms' });
});
