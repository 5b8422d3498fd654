// The user's dictionaries at run time: the records in the settings (`customDicts`), their
// payloads, the loaded spellers and thesauri (one load at a time per record), removal,
// personal words and `knownWords`.

import { serviceBinary } from '../../services/services';
import { getSettings, updateSettings, type Settings } from '../../storage/settingsStore';
import { askSpeller, dropSpeller, onSpellerLost } from './spellerclient';
import type { SpellerHandle } from './spellermessages';
import type { NamedBytes } from './archive';
import { addDictionaryFromUrl, type Fetcher } from './download';
import { addDictionaryFiles, type ImportOptions } from './importer';
import { baseLanguage } from './language';
import { deletePayload, readPayload, writePayload } from './payloads';
import type { DictionaryKind, DictionaryRecord, DictionaryStore } from './records';
import { parseThesaurusEntries, type Thesaurus } from './thesaurus';

const KINDS = new Set(['spelling', 'thesaurus']);
const FORMATS = new Set(['hunspell', 'wordlist', 'json', 'mythes', 'table']);

function isRecord(value: unknown): value is DictionaryRecord {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  return (
    typeof r.id === 'string' &&
    r.id !== '' &&
    typeof r.name === 'string' &&
    typeof r.lang === 'string' &&
    KINDS.has(r.kind as string) &&
    FORMATS.has(r.format as string)
  );
}

/** The sound records of the settings list, with defaults for the optional fields. */
export function dictionaryRecords(settings: Pick<Settings, 'customDicts'> = getSettings()): DictionaryRecord[] {
  const list = Array.isArray(settings.customDicts) ? settings.customDicts : [];
  return list.filter(isRecord).map((r) => ({
    ...r,
    source: typeof r.source === 'string' ? r.source : '',
    count: typeof r.count === 'number' ? r.count : 0,
    enabled: r.enabled !== false,
    added: typeof r.added === 'number' ? r.added : 0,
  }));
}

/** True when a record serves a language: the same base language, in any case. */
export function servesLanguage(record: Pick<DictionaryRecord, 'lang'>, language: string): boolean {
  return baseLanguage(record.lang) === baseLanguage(language);
}

/** The enabled records of a kind for a language, in list order. */
export function dictionariesOf(language: string, kind: DictionaryKind, records = dictionaryRecords()): DictionaryRecord[] {
  return records.filter((r) => r.enabled && r.kind === kind && servesLanguage(r, language));
}

/** True when the language has an enabled Hunspell spelling dictionary. */
export function hasHunspellDictionary(language: string, records = dictionaryRecords()): boolean {
  return dictionariesOf(language, 'spelling', records).some((r) => r.format === 'hunspell');
}

// Loaded dictionaries by record id; null marks one that is missing or failed to load. Spelling
// dictionaries live in the speller worker: the page keeps their handles.
type Loaded = { readonly speller: SpellerHandle } | { readonly name: string; readonly thesaurus: Thesaurus };
const loaded = new Map<string, Loaded | null>();
const loading = new Map<string, Promise<Loaded | null>>();

async function build(record: DictionaryRecord, contents: string): Promise<Loaded> {
  if (record.kind === 'thesaurus') {
    const payload = JSON.parse(contents) as Record<string, unknown>;
    if (typeof payload.entries !== 'string') throw new Error('voci mancanti');
    return { name: record.name, thesaurus: parseThesaurusEntries(payload.entries) };
  }
  const speller: SpellerHandle = {
    id: record.id,
    name: record.name,
    format: record.format === 'json' || record.format === 'wordlist' ? record.format : 'hunspell',
  };
  const { store } = await askSpeller({ type: 'load', dictionary: speller, payload: contents });
  if (store !== null) void writePayload(record.id, store).catch(() => {});
  return { speller };
}

// A lost worker takes its dictionaries along: they are loaded again at the next check.
onSpellerLost(() => {
  for (const [id, entry] of loaded) if (entry === null || 'speller' in entry) loaded.delete(id);
  loading.clear();
});

/** Loads one record, or waits for the load already running; the result stays cached. */
export function loadRecord(record: DictionaryRecord): Promise<Loaded | null> {
  if (loaded.has(record.id)) return Promise.resolve(loaded.get(record.id)!);
  const running = loading.get(record.id);
  if (running) return running;
  const load = (async (): Promise<Loaded | null> => {
    try {
      const contents = await readPayload(record.id);
      return contents === null ? null : await build(record, contents);
    } catch (error) {
      console.warn(`Impossibile caricare il dizionario «${record.name}»:`, error instanceof Error ? error.message : String(error));
      return null;
    }
  })().then((result) => {
    // A record removed or re-added meanwhile keeps no stale copy.
    if (loading.get(record.id) === load) {
      loading.delete(record.id);
      loaded.set(record.id, result);
    }
    return result;
  });
  loading.set(record.id, load);
  return load;
}

/** Makes sure all enabled dictionaries of the kind and language are loaded. */
export async function loadDictionaries(language: string, kind: DictionaryKind): Promise<void> {
  await Promise.all(dictionariesOf(language, kind).map((record) => loadRecord(record)));
}

/** Forgets the loaded copy of a record (and any load still running for it). */
export function clearDictionaryCache(id?: string): void {
  if (id === undefined) {
    // Only the user's dictionaries: the worker keeps the system ones.
    for (const [known, entry] of loaded) if (entry && 'speller' in entry) dropSpeller(known);
    loaded.clear();
    loading.clear();
    return;
  }
  dropSpeller(id);
  loaded.delete(id);
  loading.delete(id);
}

/** The loaded spelling dictionaries of a language (those that failed to load are left out). */
export function loadedSpellers(language: string, records = dictionaryRecords()): SpellerHandle[] {
  const out: SpellerHandle[] = [];
  for (const record of dictionariesOf(language, 'spelling', records)) {
    const entry = loaded.get(record.id);
    if (entry && 'speller' in entry) out.push(entry.speller);
  }
  return out;
}

/** The loaded thesauri of a language, with their names. */
export function loadedThesauri(language: string, records = dictionaryRecords()): Array<{ name: string; thesaurus: Thesaurus }> {
  const out: Array<{ name: string; thesaurus: Thesaurus }> = [];
  for (const record of dictionariesOf(language, 'thesaurus', records)) {
    const entry = loaded.get(record.id);
    if (entry && 'thesaurus' in entry) out.push(entry);
  }
  return out;
}

/**
 * For each word, whether a loaded spelling dictionary of the language accepts it as written or
 * with `’` written as `'`. Load the language's dictionaries first.
 */
export async function knownWords(words: readonly string[], language: string): Promise<boolean[]> {
  const dictionaries = loadedSpellers(language).map((s) => s.id);
  if (dictionaries.length === 0 || words.length === 0) return words.map(() => false);
  return askSpeller({ type: 'known', dictionaries, words });
}

/** Adds a word to the personal dictionary, unless it is there already in any case. */
export function addPersonalWord(word: string): Promise<void> {
  const trimmed = word.trim();
  const words = getSettings().personalWords ?? [];
  if (trimmed === '' || words.some((w) => w.toLowerCase() === trimmed.toLowerCase())) return Promise.resolve();
  return updateSettings({ personalWords: [...words, trimmed] });
}

export function removePersonalWord(word: string): Promise<void> {
  return updateSettings({ personalWords: (getSettings().personalWords ?? []).filter((w) => w !== word) });
}

/** Removes a record: first from the list and the cache, then its payload (a failure is ignored). */
export async function removeDictionary(id: string): Promise<void> {
  const list = Array.isArray(getSettings().customDicts) ? getSettings().customDicts : [];
  await updateSettings({ customDicts: list.filter((r) => !(isRecord(r) && r.id === id)) });
  clearDictionaryCache(id);
  try {
    await deletePayload(id);
  } catch (error) {
    console.warn('Dizionario rimosso, file non eliminato:', error instanceof Error ? error.message : String(error));
  }
}

export function setDictionaryEnabled(id: string, enabled: boolean): Promise<void> {
  const list = Array.isArray(getSettings().customDicts) ? getSettings().customDicts : [];
  return updateSettings({ customDicts: list.map((r) => (isRecord(r) && r.id === id ? { ...r, enabled } : r)) });
}

/** Compiles an imported pair in the speller worker. */
const compileInWorker = (aff: string, dic: string) => askSpeller({ type: 'compile', aff, dic });

/** The store of imports: payloads through the host, records appended to the settings. */
export const settingsDictionaryStore: DictionaryStore = {
  writePayload,
  async appendRecord(record) {
    const list = Array.isArray(getSettings().customDicts) ? getSettings().customDicts : [];
    await updateSettings({ customDicts: [...list, record] });
  },
  clearCache: clearDictionaryCache,
};

/**
 * Downloads through the host's proxy. The binary request keeps the reply's status, so a page
 * that answers 404 is an error, not a dictionary file.
 */
export const serviceFetcher: Fetcher = async (url) => {
  const reply = await serviceBinary('GET', url);
  return {
    ok: reply.status >= 200 && reply.status <= 299,
    status: reply.status,
    arrayBuffer: async () => reply.bytes.slice().buffer as ArrayBuffer,
  };
};

/** Adds dictionary files to the user's dictionaries. */
export function importDictionaryFiles(files: readonly NamedBytes[], options: ImportOptions): Promise<DictionaryRecord[]> {
  return addDictionaryFiles(files, options, { store: settingsDictionaryStore, compile: compileInWorker });
}

/** Downloads a dictionary from an address and adds it. */
export function importDictionaryFromUrl(address: string, options: Omit<ImportOptions, 'source'>): Promise<DictionaryRecord[]> {
  return addDictionaryFromUrl(address, options, { store: settingsDictionaryStore, fetcher: serviceFetcher, compile: compileInWorker });
}
