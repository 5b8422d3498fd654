// Debian's dictionaries and thesaurus, added through the import path, stored as payloads,
// loaded back and compared with the engine built from the files on disk (which the engine
// tests compare with native hunspell).
import { readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installTransport, type HostTransport } from '../../bridge/bridge';
import { defaultSettings, useSettings } from '../../storage/settingsStore';
import { fixture, loadEngine, requireFile, systemDictionary } from '../fixtures/oracle';
import { setSpellerPort } from './spellerclient';
import { inProcessPort } from './spellerpage';
import { clearDictionaryCache, importDictionaryFiles, knownWords, loadDictionaries, loadedSpellers, loadedThesauri } from './library';

const payloads = new Map<string, string>();
const storeHost: HostTransport = {
  listen: () => () => {},
  async invoke(cmd, args) {
    if (cmd === 'dict_write') payloads.set(String(args.id), String(args.contents));
    if (cmd === 'dict_read') return payloads.get(String(args.id)) ?? null;
    return null;
  },
};

beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));
beforeEach(() => {
  payloads.clear();
  installTransport(storeHost);
  clearDictionaryCache();
  useSettings.setState({ settings: defaultSettings(), loaded: true });
});
afterEach(() => {
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

const file = (path: string) => ({ name: path.replace(/^.*\//, ''), bytes: new Uint8Array(readFileSync(path)) });

describe.each([
  ['it_IT', 'it', 'words-it.txt'],
  ['en_US', 'en', 'words-en.txt'],
  ['de_DE', 'de', 'words-de.txt'],
])('Debian %s through the import path', (name, language, words) => {
  it('loads back and judges real words as the engine read from disk does', async () => {
    const base = systemDictionary(name);
    const [record] = await importDictionaryFiles([file(`${base}.dic`), file(`${base}.aff`)], { language, kind: 'auto' });
    const declared = Number(readFileSync(`${base}.dic`, 'utf8').split('\n', 1)[0]);
    expect(record).toMatchObject({ kind: 'spelling', format: 'hunspell' });
    // Debian's count lines are approximate; the entries read are close to them.
    expect(Math.abs(record.count - declared) / declared).toBeLessThan(0.05);
    await loadDictionaries(language, 'spelling');
    expect(loadedSpellers(language).map((s) => s.name)).toEqual([name]);

    // The stored payload judges every word as the files read straight from disk do.
    const fromDisk = loadEngine(base);
    const list = readFileSync(fixture(words), 'utf8').split('\n').filter(Boolean);
    const known = await knownWords(list, language);
    expect(list.filter((w, i) => known[i] !== fromDisk.check(w))).toEqual([]);
  });
});

describe('Debian Italian thesaurus through the import path', () => {
  it('adds a MyThes thesaurus and looks words up', async () => {
    const path = requireFile('/usr/share/mythes/th_it_IT_v2.dat', 'mythes-it');
    const [record] = await importDictionaryFiles([file(path)], { language: 'it', kind: 'auto' });
    expect(record).toMatchObject({ kind: 'thesaurus', format: 'mythes' });
    expect(record.count).toBeGreaterThan(20000);
    await loadDictionaries('it', 'thesaurus');
    const [{ thesaurus }] = loadedThesauri('it');
    expect(thesaurus.get('casa')?.synonyms).toContain('abitazione');
  });
});
