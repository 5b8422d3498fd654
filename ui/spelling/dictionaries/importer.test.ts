import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { addDictionaryFiles, type ContentKind } from './importer';
import type { DictionaryRecord, DictionaryStore } from './records';
import { fixture } from '../fixtures/oracle';

class MemoryStore implements DictionaryStore {
  readonly payloads = new Map<string, string>();
  readonly records: DictionaryRecord[] = [];
  async writePayload(id: string, contents: string) {
    this.payloads.set(id, contents);
  }
  async appendRecord(record: DictionaryRecord) {
    this.records.push(record);
  }
}

const text = (name: string, body: string) => ({ name, bytes: new TextEncoder().encode(body) });
const file = (name: string) => ({ name, bytes: new Uint8Array(readFileSync(fixture(name))) });

async function zip(entries: Record<string, string | Uint8Array>): Promise<Uint8Array> {
  const z = new JSZip();
  for (const [path, body] of Object.entries(entries)) z.file(path, body);
  return z.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

function run(files: Array<{ name: string; bytes: Uint8Array }>, kind: ContentKind = 'auto', language = 'it', extra = {}) {
  const store = new MemoryStore();
  let clock = 1_700_000_000_000;
  const result = addDictionaryFiles(files, { language, kind }, { store, now: () => clock++, ...extra });
  return { store, result };
}

describe('adding dictionary files', () => {
  it('adds a Hunspell pair decoded with its character set and counts its entries', async () => {
    const { store, result } = run([file('latin1.dic'), file('latin1.aff')]);
    const [record] = await result;
    expect(record).toMatchObject({
      name: 'latin1',
      lang: 'it',
      kind: 'spelling',
      format: 'hunspell',
      count: 2,
      enabled: true,
      source: 'latin1.dic',
    });
    expect(record.id).toMatch(/^d[0-9a-z]+[0-9a-z]{6}$/);
    expect(JSON.parse(store.payloads.get(record.id)!).dic).toContain('università');
    expect(store.records).toEqual([record]);
  });

  it('pairs a word file with the only affix file even under another name', async () => {
    const { result } = run([text('words.dic', '1\ncasa/S\n'), text('rules.aff', 'SFX S Y 1\nSFX S 0 s .\n')]);
    expect((await result).map((r) => r.format)).toEqual(['hunspell']);
  });

  it.each([
    ['a MyThes file', text('th_it_IT.dat', 'UTF-8\ncasa|1\n-|dimora\n'), 'auto', { kind: 'thesaurus', format: 'mythes', count: 1 }],
    [
      'a table recognised by its content',
      text('lista.txt', 'alto;elevato|slanciato\n'),
      'auto',
      { kind: 'thesaurus', format: 'table', count: 1 },
    ],
    [
      'a table recognised by its name',
      text('sinonimi_it.txt', 'alto, elevato\n'),
      'auto',
      { kind: 'thesaurus', format: 'table', count: 2 },
    ],
    ['a list of words', text('nomi.txt', 'Velmar\nLaTeX\n'), 'auto', { kind: 'spelling', format: 'wordlist', count: 2 }],
    ['a JSON list of words', text('nomi.json', '["Velmar"]'), 'spelling', { kind: 'spelling', format: 'json', count: 1 }],
    [
      'a word-list forced to spelling',
      text('lista.txt', 'alto;elevato|slanciato\n'),
      'spelling',
      { kind: 'spelling', format: 'wordlist', count: 1 },
    ],
  ] as const)('adds %s', async (_name, input, kind, expected) => {
    const [record] = await run([input], kind).result;
    expect(record).toMatchObject(expected);
  });

  it('stores antonyms only when asked', async () => {
    const { store, result } = run([text('c.txt', 'alto;basso\n')], 'antonyms');
    const [record] = await result;
    expect(store.payloads.get(record.id)).toBe('{"entries":"alto\\t\\tbasso"}');
  });

  it.each([
    [
      'an affix file alone',
      [text('it.aff', 'SET UTF-8\n')],
      'Per un dizionario Hunspell servono entrambi i file, .dic e .aff, con lo stesso nome.',
    ],
    ['a thesaurus without entries', [text('th_it.dat', 'UTF-8\n')], 'Nel file th_it.dat non ho trovato sinonimi né contrari.'],
    ['a list without words', [text('nomi.txt', '# none\n12\n')], 'Nel file nomi.txt non ho trovato parole.'],
  ])('refuses %s', async (_name, files, message) => {
    const { store, result } = run(files);
    await expect(result).rejects.toThrow(message);
    expect(store.records).toEqual([]);
  });

  it('refuses a file over 80 MB before storing anything', async () => {
    const big = { name: 'huge.dic', bytes: new Uint8Array(81 * 1024 * 1024) };
    const { store, result } = run([text('nomi.txt', 'Velmar\n'), big]);
    await expect(result).rejects.toThrow('Il file huge.dic è troppo grande (massimo 80 MB).');
    expect(store.records).toEqual([]);
    expect(store.payloads.size).toBe(0);
  });

  it('keeps the records made before a failing file', async () => {
    const { store, result } = run([text('nomi.txt', 'Velmar\n'), text('vuoto.txt', '\n')]);
    await expect(result).rejects.toThrow('Nel file vuoto.txt non ho trovato parole.');
    expect(store.records.map((r) => r.name)).toEqual(['nomi']);
  });
});

describe('archives', () => {
  const aff = 'SET UTF-8\nSFX S Y 1\nSFX S 0 s .\n';
  it('picks the dictionary of the requested region and the thesaurus', async () => {
    const oxt = await zip({
      'META-INF/manifest.xml': '<manifest/>',
      'dictionaries/pt_PT.dic': '1\nfacto\n',
      'dictionaries/pt_PT.aff': aff,
      'dictionaries/pt_BR.dic': '2\nfato\ncontato\n',
      'dictionaries/pt_BR.aff': aff,
      'dictionaries/hyph_pt_BR.dic': 'ISO8859-1\n1a1\n',
      'dictionaries/th_pt_BR.dat': 'UTF-8\nfato|1\n-|ocorrência\n',
    });
    const records = await run([{ name: 'vero.oxt', bytes: oxt }], 'auto', 'pt-BR').result;
    expect(records.map((r) => [r.name, r.format, r.count])).toEqual([
      ['pt_BR', 'hunspell', 2],
      ['th_pt_BR', 'mythes', 1],
    ]);
  });

  it.each([
    ['no dictionary', { 'readme.txt': 'nothing' }, 'Nell’archivio non c’è nessun dizionario (.dic con .aff) né thesaurus (.dat).'],
    [
      'a word file without affix file',
      { 'it.dic': '1\ncasa\n' },
      'Nell’archivio non c’è nessun dizionario (.dic con .aff) né thesaurus (.dat).',
    ],
  ])('refuses an archive with %s', async (_name, entries, message) => {
    await expect(run([{ name: 'x.zip', bytes: await zip(entries) }]).result).rejects.toThrow(message);
  });

  it('refuses a file that is not an archive', async () => {
    await expect(run([text('x.xpi', 'not a zip')]).result).rejects.toThrow('Non riesco ad aprire l’archivio x.xpi.');
  });

  it('stops extracting an entry that grows past the size budget', async () => {
    // 4 MB of zeros compress to a few kilobytes: a small bomb against a 1 MB budget.
    const bomb = await zip({ 'it_IT.dic': new Uint8Array(4 * 1024 * 1024), 'it_IT.aff': aff });
    expect(bomb.length).toBeLessThan(64 * 1024);
    const { store, result } = run([{ name: 'bomb.oxt', bytes: bomb }], 'auto', 'it', {
      archiveBudget: { maxFileBytes: 1024 * 1024, maxMillis: 60000, maxEntries: 100 },
    });
    await expect(result).rejects.toThrow('Il file it_IT.dic è troppo grande (massimo 80 MB).');
    expect(store.records).toEqual([]);
  });

  it('stops extracting when the time budget is spent', async () => {
    const archive = await zip({ 'it_IT.dic': '1\ncasa\n', 'it_IT.aff': aff });
    let clock = 0;
    const { result } = run([{ name: 'slow.zip', bytes: archive }], 'auto', 'it', {
      archiveBudget: { maxFileBytes: 1024 * 1024, maxMillis: 10, maxEntries: 100, now: () => (clock += 100) },
    });
    await expect(result).rejects.toThrow('L’archivio slow.zip richiede troppo tempo per essere aperto.');
  });
});
