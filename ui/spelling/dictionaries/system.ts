// The Hunspell dictionaries the operating system already has (Debian's `hunspell-*` packages
// put them in /usr/share/hunspell): found by probing the usual file names, read through the
// host, and used when the user has no Hunspell dictionary of the language, so the checker
// works offline without any download.

import { create } from 'zustand';
import { invoke, isHost } from '../../bridge/bridge';
import { askSpeller, onSpellerLost } from './spellerclient';
import type { SpellerHandle } from './spellermessages';
import { baseLanguage } from './language';
import { readPayload, writePayload } from './payloads';

export const SYSTEM_DICTIONARY_FOLDER = '/usr/share/hunspell';

// The regions tried first for each language: the main variety, then the others Debian ships.
const PREFERRED: Record<string, readonly string[]> = {
  it: ['IT', 'CH'],
  en: ['US', 'GB', 'AU', 'CA', 'ZA'],
  de: ['DE', 'AT', 'CH', 'BE', 'LU'],
  fr: ['FR', '', 'BE', 'CA', 'CH', 'LU'],
  es: ['ES', 'MX', 'AR', 'CO', 'US'],
  pt: ['PT', 'BR'],
  nl: ['NL', 'BE'],
  sv: ['SE', 'FI'],
  da: ['DK'],
  el: ['GR'],
  uk: ['UA'],
  cs: ['CZ'],
  sl: ['SI'],
  nb: ['NO'],
  nn: ['NO'],
  ca: ['ES'],
  ar: [''],
};

/** The file names (without extension) to look for, best first: the exact region, then the usual ones. */
export function systemDictionaryNames(language: string): string[] {
  const base = baseLanguage(language);
  if (!/^[a-z]{2,3}$/.test(base)) return [];
  const region = language.split(/[-_]/)[1]?.toUpperCase();
  const regions = [...(region ? [region] : []), ...(PREFERRED[base] ?? [base.toUpperCase(), ''])];
  return [...new Set(regions.map((r) => (r === '' ? base : `${base}_${r}`)))];
}

/** What the probe found for each language code: a dictionary name, or null for none. */
export interface SystemDictionariesState {
  readonly found: Readonly<Record<string, string | null>>;
}

export const useSystemDictionaries = create<SystemDictionariesState>()(() => ({ found: {} }));

const probes = new Map<string, Promise<string | null>>();
const engines = new Map<string, Promise<SpellerHandle | null>>();
const ready = new Map<string, SpellerHandle>();

const pathOf = (name: string, extension: string) => `${SYSTEM_DICTIONARY_FOLDER}/${name}.${extension}`;

/**
 * The name of the system dictionary for a language (it_IT), or null when none is installed or
 * there is no host to ask. Asked once per language.
 */
export function probeSystemDictionary(language: string): Promise<string | null> {
  const running = probes.get(language);
  if (running) return running;
  const probe = (async () => {
    const names = systemDictionaryNames(language);
    if (!isHost() || names.length === 0) return null;
    try {
      const exists = await invoke<boolean[]>('paths_exist', {
        paths: names.flatMap((name) => [pathOf(name, 'aff'), pathOf(name, 'dic')]),
      });
      return names.find((_, i) => exists?.[2 * i] === true && exists[2 * i + 1] === true) ?? null;
    } catch (error) {
      console.warn('Dizionari di sistema non leggibili:', error instanceof Error ? error.message : String(error));
      return null;
    }
  })().then((name) => {
    useSystemDictionaries.setState((s) => ({ found: { ...s.found, [language]: name } }));
    return name;
  });
  probes.set(language, probe);
  return probe;
}

/** The files cross to the worker as the host sends them, in Base64: decoding them is its work. */
function readBase64(path: string): Promise<string> {
  return invoke<string>('read_binary_file', { path });
}

/** The payload id of a system dictionary's compiled copy. */
function systemPayloadId(name: string): string {
  return `system-${name.replace(/[^A-Za-z0-9_-]/g, '_')}`;
}

/**
 * Loads a system dictionary into the speller worker: from the compiled copy stored after the
 * first load while the files stay the same, else from the files (and the copy stored).
 */
export async function loadSystemFiles(name: string, aff: string, dic: string): Promise<SpellerHandle> {
  const id = systemPayloadId(name);
  const stored = await readPayload(id).catch(() => null);
  const speller: SpellerHandle = { id, name, format: 'hunspell' };
  const { store } = await askSpeller({ type: 'system', dictionary: speller, aff, dic, stored });
  if (store !== null) await writePayload(id, store).catch(() => {});
  return speller;
}

/** Loads the language's system dictionary (once; a failure counts as none installed). */
export function loadSystemDictionary(language: string): Promise<SpellerHandle | null> {
  const running = engines.get(language);
  if (running) return running;
  const load = (async () => {
    const name = await probeSystemDictionary(language);
    if (name === null) return null;
    try {
      const [aff, dic] = await Promise.all([readBase64(pathOf(name, 'aff')), readBase64(pathOf(name, 'dic'))]);
      const speller = await loadSystemFiles(name, aff, dic);
      ready.set(language, speller);
      return speller;
    } catch (error) {
      console.warn(`Impossibile caricare il dizionario di sistema «${name}»:`, error instanceof Error ? error.message : String(error));
      return null;
    }
  })();
  engines.set(language, load);
  return load;
}

/** The loaded system dictionary of a language, or null when it is not (yet) loaded. */
export function loadedSystemDictionary(language: string): SpellerHandle | null {
  return ready.get(language) ?? null;
}

/** Forgets every probe and loaded dictionary (tests, and a new set of installed dictionaries). */
export function clearSystemDictionaries(): void {
  probes.clear();
  engines.clear();
  ready.clear();
  useSystemDictionaries.setState({ found: {} });
}

// A lost worker takes the loaded dictionaries along: they are loaded again when next needed.
onSpellerLost(() => {
  engines.clear();
  ready.clear();
});
