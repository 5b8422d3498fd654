// Writing aids on realistic data: note numbering of the generated thesis, BibTeX import
// of 2,000 entries, and the Hunspell engine beside native hunspell on Debian's Italian,
// English, German and Hungarian dictionaries (load, memory, and 100,000 distinct word
// forms made from each dictionary's words and affixes, with the agreement of the verdicts).
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { afterAll, describe, it } from 'vitest';
import { parseBibtex } from '../ui/bibliography/bibtex';
import { buildNotesIndex } from '../ui/citations/notesindex';
import { readDictionary } from '../ui/spelling/fixtures/oracle';
import { generateWordForms } from '../ui/spelling/fixtures/wordforms';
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

/** Median of a few runs of the native program on the given input: start-up included. */
function nativeRun(base: string, input: string, runs = 1): { ms: number; rejected: Set<string> } {
  let rejected = new Set<string>();
  const samples = Array.from({ length: runs }, () => {
    const start = performance.now();
    const out = execFileSync('hunspell', ['-d', base, '-l', '-i', 'utf-8'], { input, maxBuffer: 256 << 20 }).toString('utf8');
    const ms = performance.now() - start;
    rejected = new Set(out.split('\n').filter(Boolean));
    return ms;
  });
  return { ms: median(samples), rejected };
}

/** Largest resident memory of the native program with the dictionary loaded, in MB. */
function nativeMemoryMb(base: string): number {
  const result = spawnSync('/usr/bin/time', ['-f', '%M', 'hunspell', '-d', base, '-l'], { input: '' });
  return Number(result.stderr.toString().trim().split('\n').at(-1)) / 1024;
}

const FORMS = 100_000;

// A full collection before each heap reading, so the engine's own size is what is measured.
setFlagsFromString('--expose_gc');
const collect = runInNewContext('gc') as () => void;

describe.each([
  ['it_IT', '≤ 2× native'],
  ['en_US', '≤ 2× native'],
  ['de_DE', '≤ 2× native'],
  ['hu_HU', '≤ 2× native'],
])('Hunspell engine on Debian’s %s beside native hunspell', (name, loadGoal) => {
  const base = `/usr/share/hunspell/${name}`;
  it.runIf(existsSync(`${base}.aff`) && existsSync(`${base}.dic`))(`${FORMS} distinct forms`, { timeout: 1_800_000 }, () => {
    // Decoded by the affix file's character set, as the application reads it.
    const { aff, dic } = readDictionary(base);
    const nativeStart = nativeRun(base, '', 3).ms;

    const textStart = performance.now();
    const built = HunspellEngine.fromText(aff, dic);
    const fromText = performance.now() - textStart;
    const stored = JSON.stringify(built.compiled());
    collect();
    const heapBefore = process.memoryUsage().heapUsed;
    const compiledStart = performance.now();
    const engine = HunspellEngine.fromCompiled(JSON.parse(stored));
    const fromCompiled = performance.now() - compiledStart;
    collect();
    const heapMb = (process.memoryUsage().heapUsed - heapBefore) / (1 << 20);
    figures.push(
      {
        name: `${name}: load from the stored compiled form`,
        value: fromCompiled,
        unit: 'ms',
        floor: { name: 'native start-up', value: nativeStart },
        goal: loadGoal,
      },
      {
        name: `${name}: build from the .aff/.dic texts (once, when added)`,
        value: fromText,
        unit: 'ms',
        floor: { name: 'native start-up', value: nativeStart },
      },
      {
        name: `${name}: heap of the loaded engine`,
        value: heapMb,
        unit: 'MB',
        floor: { name: 'native resident memory', value: nativeMemoryMb(base) },
        goal: '≤ 4× native',
      },
    );

    const words = generateWordForms(aff, dic, FORMS);
    const native = nativeRun(base, `${words.join('\n')}\n`);
    const checkStart = performance.now();
    let flagged = 0;
    let disagree = 0;
    for (const word of words) {
      const accepted = engine.check(word);
      if (!accepted) flagged++;
      if (accepted === native.rejected.has(word)) disagree++;
    }
    const ours = performance.now() - checkStart;
    figures.push(
      {
        name: `${name}: check ${words.length} distinct forms (${flagged} flagged, native ${native.rejected.size})`,
        value: ours,
        unit: 'ms',
        floor: { name: 'native hunspell -l, start-up subtracted', value: Math.max(1, native.ms - nativeStart) },
      },
      {
        name: `${name}: same verdict as native`,
        value: 100 * (1 - disagree / words.length),
        unit: '%',
        goal: name.startsWith('it') || name.startsWith('en') ? '≥ 99.9 %' : '≥ 99.5 %',
      },
    );

    if (name === 'it_IT') {
      const misspelt = words.filter((w) => native.rejected.has(w)).slice(0, 200);
      const suggest = misspelt.map((w) => {
        const start = performance.now();
        engine.suggest(w);
        return performance.now() - start;
      });
      figures.push({
        name: 'it_IT: suggestions for 200 misspellings, p95',
        value: percentile(suggest, 95),
        unit: 'ms',
        goal: 'p95 ≤ 120 ms',
      });
    }
  });
});
