// The interface language: current id and a version that changes on every switch, so the
// whole interface can be keyed by it and rebuilt at once.
import { create } from 'zustand';
import { readLocal, writeLocal } from '../storage/localstore';
import { initialInterfaceLanguage, interfaceLanguages } from './languages';

interface LanguageState {
  language: string;
  version: number;
  setLanguage(id: string): void;
}

const storageKey = 'velmar.uiLang';

function applyToDocument(id: string): void {
  if (typeof document === 'undefined') return;
  document.documentElement.lang = id;
  document.documentElement.dir = interfaceLanguages.find((l) => l.id === id)?.rtl ? 'rtl' : 'ltr';
}

export const useInterfaceLanguage = create<LanguageState>()((set, get) => ({
  language: 'it',
  version: 0,
  setLanguage(id) {
    if (!interfaceLanguages.some((l) => l.id === id)) return;
    writeLocal(storageKey, id);
    applyToDocument(id);
    set({ language: id, version: get().version + 1 });
  },
}));

/** Stored choice, else the system language, else Italian. */
export function initLanguage(): void {
  const system = typeof navigator === 'undefined' ? [] : navigator.languages ?? [navigator.language];
  const id = initialInterfaceLanguage(readLocal(storageKey), system);
  applyToDocument(id);
  useInterfaceLanguage.setState({ language: id });
}

export function currentLanguage(): string {
  return useInterfaceLanguage.getState().language;
}
