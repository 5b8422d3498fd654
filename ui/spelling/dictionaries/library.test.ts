import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installTransport, type HostTransport } from '../../bridge/bridge';
import { defaultSettings, getSettings, useSettings } from '../../storage/settingsStore';
import { CATALOGUE, catalogueFor, catalogueRecordName, isCatalogueEntryAdded } from './catalogue';
import {
  addPersonalWord,
  clearDictionaryCache,
  dictionaryRecords,
  importDictionaryFiles,
  knownWords,
  loadDictionaries,
  loadedSpellers,
  loadedThesauri,
  removeDictionary,
  removePersonalWord,
  setDictionaryEnabled,
} from './library';
import { isCompiled } from '../hunspell/compiled';
import type { DictionaryRecord } from './records';
import { setSpellerPort } from './spellerclient';
import { inProcessPort } from './spellerpage';

/** The host's store commands over a map, counting the reads; anything else is unknown. */
class FakeHost implements HostTransport {
  readonly files = new Map<string, string>();
  readonly calls: string[] = [];
  failDelete = false;
  /** Resolves pending reads when called; reads wait while it is set. */
  gate: Promise<void> | null = null;

  listen() {
    return () => {};
  }

  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push(`${cmd} ${String(args.id ?? '')}`);
    const id = String(args.id);
    switch (cmd) {
      case 'dict_read':
        if (this.gate) await this.gate;
        return this.files.get(id) ?? null;
      case 'dict_write':
        this.files.set(id, String(args.contents));
        return null;
      case 'dict_delete':
        if (this.failDelete) throw 'Permission denied';
        this.files.delete(id);
        return null;
      case 'settings_write':
        return null;
      default:
        throw `unknown command ${cmd}`;
    }
  }
}

const bytes = (name: string, body: string) => ({ name, bytes: new TextEncoder().encode(body) });
const ITALIAN = [bytes('it.aff', 'SFX S Y 1\nSFX S o i o\n'), bytes('it.dic', "2\ncaso/S\nl'analisi\n")];

let host: FakeHost;
beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));
beforeEach(() => {
  host = new FakeHost();
  installTransport(host);
  clearDictionaryCache();
  useSettings.setState({ settings: defaultSettings(), loaded: true });
});
afterEach(() => {
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

describe('dictionary records and payloads', () => {
  it('stores the payload through the host and appends the record to the settings', async () => {
    const [record] = await importDictionaryFiles(ITALIAN, { language: 'it-IT', kind: 'auto' });
    expect(dictionaryRecords()).toEqual([record]);
    expect(JSON.parse(host.files.get(record.id)!)).toMatchObject({ aff: 'SFX S Y 1\nSFX S o i o\n', dic: "2\ncaso/S\nl'analisi\n" });
    expect(isCompiled(JSON.parse(host.files.get(record.id)!).compiled)).toBe(true);
    expect(host.calls.slice(0, 2)).toEqual([`dict_write ${record.id}`, 'settings_write ']);
  });

  it('leaves nothing in the settings when the payload cannot be stored', async () => {
    host.invoke = async (cmd) => {
      if (cmd === 'dict_write') throw 'No space left on device';
      return null;
    };
    await expect(importDictionaryFiles(ITALIAN, { language: 'it', kind: 'auto' })).rejects.toThrow('No space left on device');
    expect(getSettings().customDicts).toEqual([]);
  });

  it('ignores list entries that are not records', () => {
    useSettings.setState({
      settings: {
        ...defaultSettings(),
        customDicts: [null, 'x', { id: 'd1', name: 'A', lang: 'it', kind: 'spelling', format: 'wordlist' }],
      },
    });
    expect(dictionaryRecords()).toEqual([
      { id: 'd1', name: 'A', lang: 'it', kind: 'spelling', format: 'wordlist', source: '', count: 0, enabled: true, added: 0 },
    ]);
  });
});

describe('loading', () => {
  it('loads each record once, even when asked twice at the same time', async () => {
    await importDictionaryFiles(ITALIAN, { language: 'it', kind: 'auto' });
    host.calls.length = 0;
    let open!: () => void;
    host.gate = new Promise((resolve) => (open = resolve));
    const both = Promise.all([loadDictionaries('it-IT', 'spelling'), loadDictionaries('it', 'spelling')]);
    open();
    await both;
    await loadDictionaries('IT', 'spelling');
    expect(host.calls.filter((c) => c.startsWith('dict_read'))).toHaveLength(1);
    expect(loadedSpellers('it').map((s) => [s.name, s.format])).toEqual([['it', 'hunspell']]);
  });

  it('serves only enabled records of the same base language', async () => {
    const [record] = await importDictionaryFiles(ITALIAN, { language: 'it-CH', kind: 'auto' });
    await importDictionaryFiles([bytes('nomi.txt', 'Velmar\n')], { language: 'en', kind: 'spelling' });
    await loadDictionaries('it', 'spelling');
    // The typographic apostrophe is read as the plain one.
    expect(await knownWords(['casi', 'l’analisi', 'Velmar'], 'it')).toEqual([true, true, false]);
    await setDictionaryEnabled(record.id, false);
    expect(await knownWords(['casi'], 'it')).toEqual([false]);
  });

  it('counts a record whose payload is missing or broken as absent', async () => {
    const [good] = await importDictionaryFiles([bytes('nomi.txt', 'Velmar\n')], { language: 'it', kind: 'spelling' });
    const [broken] = await importDictionaryFiles([bytes('altri.txt', 'Zeta\n')], { language: 'it', kind: 'spelling' });
    const [thesaurus] = await importDictionaryFiles([bytes('sinonimi.txt', 'casa;abitazione|dimora;\n')], {
      language: 'it',
      kind: 'thesaurus',
    });
    host.files.set(broken.id, '{not json');
    const missing: DictionaryRecord = { ...good, id: 'dmissing', name: 'Perso' };
    useSettings.setState({ settings: { ...getSettings(), customDicts: [...getSettings().customDicts, missing] } });
    await loadDictionaries('it', 'spelling');
    await loadDictionaries('it', 'thesaurus');
    expect(loadedSpellers('it').map((s) => s.name)).toEqual([good.name]);
    expect(loadedThesauri('it').map((t) => [t.name, t.thesaurus.get('casa')])).toEqual([
      [thesaurus.name, { synonyms: ['abitazione', 'dimora'], antonyms: [] }],
    ]);
  });

  it('removes the record and the loaded copy before the payload, and survives a failed delete', async () => {
    const [record] = await importDictionaryFiles(ITALIAN, { language: 'it', kind: 'auto' });
    await loadDictionaries('it', 'spelling');
    host.failDelete = true;
    await removeDictionary(record.id);
    expect(getSettings().customDicts).toEqual([]);
    expect(loadedSpellers('it', [record])).toEqual([]);
    host.failDelete = false;
    await removeDictionary(record.id);
    expect(host.files.has(record.id)).toBe(false);
  });
});

describe('personal words', () => {
  it('adds without duplicates in any case and removes', async () => {
    await addPersonalWord('Velmar');
    await addPersonalWord('velmar');
    await addPersonalWord('  ');
    expect(getSettings().personalWords).toEqual(['Velmar']);
    await removePersonalWord('Velmar');
    expect(getSettings().personalWords).toEqual([]);
  });
});

describe('catalogue', () => {
  const offered = (lang: string) => catalogueFor(lang).map((e) => `${e.lang} ${e.kind}`);
  it.each([
    ['it', ['it spelling', 'it thesaurus']],
    ['en-GB', ['en-GB spelling', 'en thesaurus']],
    ['EN', ['en spelling', 'en thesaurus']],
    ['pt-BR', ['pt spelling', 'pt-PT spelling', 'pt thesaurus', 'pt-PT thesaurus']],
    ['ar', ['ar spelling', 'ar thesaurus']],
    ['mr', ['mr thesaurus']],
    ['zz', []],
  ])('offers for %s', (lang, expected) => {
    expect(offered(lang)).toEqual(expected);
  });

  it('names records and knows what was added', () => {
    const [spelling, thesaurus] = catalogueFor('it');
    expect(catalogueRecordName(spelling, 'Italiano')).toBe('Italiano — ortografia (Hunspell)');
    expect(catalogueRecordName(thesaurus, 'Italiano')).toBe('Italiano — sinonimi e contrari (LibreOffice)');
    expect(isCatalogueEntryAdded(spelling, [{ source: spelling.url }])).toBe(true);
    expect(isCatalogueEntryAdded(thesaurus, [{ source: spelling.url }])).toBe(false);
    expect(new Set(CATALOGUE.map((e) => e.url)).size).toBe(CATALOGUE.length);
  });
});
