// The interface language: current id and a version that changes on every switch, so the
// whole interface can be keyed by it and rebuilt at once.
import { create } from 'zustand';
import { readLocal, writeLocal } from '../storage/localstore';
import { installTranslations, t, type TextValues } from '../text/i18n';
import { initialInterfaceLanguage, interfaceLanguages } from '../text/languages';
import { loadTable } from '../text/locales';

interface LanguageState {
  language: string;
  version: number;
  setLanguage(id: string): Promise<void>;
}

const storageKey = 'velmar.uiLang';

function applyToDocument(id: string, rtl: boolean): void {
  if (typeof document === 'undefined') return;
  document.documentElement.lang = id;
  document.documentElement.dir = rtl ? 'rtl' : 'ltr';
}

// Numbers the switches, so a slow table that arrives after a later choice is not applied.
let latestRequest = 0;

/**
 * Makes `id` the interface language: loads its table if needed, installs it for `t`, stores
 * the choice, sets `lang` and `dir` on the document root and increments `version`. An id
 * that is not an interface language is ignored; a table that cannot be loaded leaves the
 * current language in place (the error is logged).
 */
export async function setLanguage(id: string): Promise<void> {
  const language = interfaceLanguages.find((l) => l.id === id);
  if (!language) return;
  const request = ++latestRequest;
  let table;
  try {
    table = await loadTable(id);
  } catch (error) {
    console.warn(`Tabella della lingua ${id} non caricata:`, error);
    return;
  }
  if (request !== latestRequest) return;
  installTranslations(table, language.dateLocale);
  writeLocal(storageKey, id);
  applyToDocument(id, language.rtl);
  useInterfaceLanguage.setState((s) => ({ language: id, version: s.version + 1 }));
}

export const useInterfaceLanguage = create<LanguageState>()(() => ({
  language: 'it',
  version: 0,
  setLanguage,
}));

/**
 * Chooses the first language: the stored one if it is an interface language, else the
 * system language reported by the browser (its first two letters), else Italian; then
 * switches to it. Resolves once the language is in place, or Italian stays on failure.
 */
export async function initLanguage(): Promise<void> {
  const system = typeof navigator === 'undefined' || !navigator.language ? [] : [navigator.language];
  await setLanguage(initialInterfaceLanguage(readLocal(storageKey), system));
  // Nothing was switched (the table did not load): the page stays Italian, and says so.
  if (useInterfaceLanguage.getState().version === 0) applyToDocument('it', false);
}

export function currentLanguage(): string {
  return useInterfaceLanguage.getState().language;
}

/**
 * The subscribing form of `t` for components: the component renders again when the
 * interface language changes. The extractor treats the function it returns like `t`.
 */
export function useT(): (text: string, values?: TextValues) => string {
  useInterfaceLanguage((s) => s.version);
  return t;
}
