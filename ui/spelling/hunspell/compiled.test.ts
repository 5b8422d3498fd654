// The compiled form: stored as JSON text and loaded back, it judges and corrects words as the
// engine read from the affix and word files does; the stores keep it and use it.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { bytesToBase64 } from '../../bridge/base64';
import { installTransport, type HostTransport } from '../../bridge/bridge';
import { defaultSettings, useSettings } from '../../storage/settingsStore';
import { loadSystemFiles } from '../dictionaries/system';
import { clearDictionaryCache, knownWords, loadDictionaries } from '../dictionaries/library';
import { askSpeller, setSpellerPort } from '../dictionaries/spellerclient';
import { inProcessPort } from '../dictionaries/spellerpage';
import { fixture, loadEngine, readDictionary, systemDictionary } from '../fixtures/oracle';
import { generateWordForms } from '../fixtures/wordforms';
import { COMPILED_VERSION, isCompiled } from './compiled';
import { HunspellEngine } from './engine';

const roundTrip = (engine: HunspellEngine) => HunspellEngine.fromCompiled(JSON.parse(JSON.stringify(engine.compiled())));

describe('compiled form', () => {
  it.each([
    ['affixes', ['happy', 'unhappies', 'makingly', 'citys', 'pseudo', 'pseudos', "don't", 'don’t', 'ma·king', 'in/out', 'badword']],
    ['compound-only', ['audio', 'words', 'rücklauf', 'rückbahn', 'sitz', 'sitzbahn']],
    ['compound', ['Haustür', 'Tagtüren', 'Türentag', 'Arbeitzimmertürschlüssel']],
    ['flag-long', ['words', 'rewords', 'reother']],
    ['flag-num', ['words', 'rewords', 'reother']],
    ['aliases', ['workers', 'works', 'rething']],
  ])('of %s judges, corrects and finds roots as the files do', (name, words) => {
    const engine = loadEngine(fixture(name));
    const restored = roundTrip(engine);
    expect(restored.count).toBe(engine.count);
    for (const word of words) {
      expect(restored.check(word), word).toBe(engine.check(word));
      expect(restored.roots(word), word).toEqual(engine.roots(word));
      expect(restored.suggest(word, { budgetMs: 1e6 }), word).toEqual(engine.suggest(word, { budgetMs: 1e6 }));
    }
  });

  it('of Debian’s Hungarian dictionary judges generated forms as the files do', { timeout: 60_000 }, () => {
    const base = systemDictionary('hu_HU');
    const { aff, dic } = readDictionary(base);
    const engine = HunspellEngine.fromText(aff, dic);
    const restored = roundTrip(engine);
    const words = generateWordForms(aff, dic, 1500, 7);
    expect(words.filter((w) => restored.check(w) !== engine.check(w))).toEqual([]);
  });

  it('refuses a form of another version or a damaged one', () => {
    const compiled = HunspellEngine.fromText('', 'word\n').compiled();
    expect(isCompiled(JSON.parse(JSON.stringify(compiled)))).toBe(true);
    expect(isCompiled({ ...compiled, version: COMPILED_VERSION + 1 })).toBe(false);
    expect(isCompiled({ ...compiled, setOf: [] })).toBe(false);
    expect(() => HunspellEngine.fromCompiled({ ...compiled, setOf: '' })).toThrow();
    expect(isCompiled(null)).toBe(false);
  });
});

/** The host's dictionary store over a map. */
function storeHost(files: Map<string, string>, writes: string[]): HostTransport {
  return {
    listen: () => () => {},
    async invoke(cmd, args) {
      const id = String(args.id);
      if (cmd === 'dict_write') {
        writes.push(id);
        files.set(id, String(args.contents));
      }
      if (cmd === 'dict_read') return files.get(id) ?? null;
      return null;
    },
  };
}

describe('stored compiled forms', () => {
  const files = new Map<string, string>();
  const writes: string[] = [];
  beforeAll(() => setSpellerPort(inProcessPort));
  afterAll(() => setSpellerPort(null));
  beforeEach(() => {
    files.clear();
    writes.length = 0;
    installTransport(storeHost(files, writes));
    clearDictionaryCache();
  });
  afterEach(() => {
    installTransport(undefined);
    useSettings.setState({ settings: defaultSettings(), loaded: false });
  });

  it('adds the compiled form to a payload stored without it, and then loads from it alone', async () => {
    const record = {
      id: 'dold',
      name: 'Vecchio',
      lang: 'it',
      kind: 'spelling',
      format: 'hunspell',
      source: '',
      count: 2,
      enabled: true,
      added: 0,
    };
    useSettings.setState({ settings: { ...defaultSettings(), customDicts: [record] }, loaded: true });
    files.set('dold', JSON.stringify({ aff: 'SFX S Y 1\nSFX S 0 s .\n', dic: '1\ncasa/S\n' }));
    await loadDictionaries('it', 'spelling');
    expect(await knownWords(['casas'], 'it')).toEqual([true]);
    await Promise.resolve();
    const upgraded = JSON.parse(files.get('dold')!) as { compiled?: unknown };
    expect(isCompiled(upgraded.compiled)).toBe(true);

    // The texts are no longer read: a payload with only the compiled form loads the same.
    files.set('dold', JSON.stringify({ aff: '', dic: '', compiled: upgraded.compiled }));
    clearDictionaryCache();
    await loadDictionaries('it', 'spelling');
    expect(await knownWords(['casas', 'cas'], 'it')).toEqual([true, false]);
  });

  it('keeps the compiled form of a system dictionary while its files stay the same', async () => {
    const encode = (text: string) => bytesToBase64(new TextEncoder().encode(text));
    const aff = encode('SFX S Y 1\nSFX S 0 s .\n');
    const dic = encode('1\ncasa/S\n');
    const known = async (dictionary: Promise<{ id: string }>, word: string) =>
      (await askSpeller({ type: 'known', dictionaries: [(await dictionary).id], words: [word] }))[0];
    expect(await known(loadSystemFiles('xx_XX', aff, dic), 'casas')).toBe(true);
    expect(writes).toEqual(['system-xx_XX']);
    // A forged copy under the same signature shows that the stored form is what loads.
    const stored = JSON.parse(files.get('system-xx_XX')!) as { signature: string; compiled: ReturnType<HunspellEngine['compiled']> };
    files.set('system-xx_XX', JSON.stringify({ ...stored, compiled: HunspellEngine.fromText('', 'altro\n').compiled() }));
    expect(await known(loadSystemFiles('xx_XX', aff, dic), 'altro')).toBe(true);
    expect(writes).toHaveLength(1);
    // Changed files are read again.
    expect(await known(loadSystemFiles('xx_XX', aff, encode('1\ncosa/S\n')), 'cosas')).toBe(true);
    expect(writes).toHaveLength(2);
  });
});
