// The translation tables, one module per language, loaded the first time the language is
// chosen and kept afterwards. Each import below becomes its own chunk in the build.
import type { TranslationTable } from '../i18n';

type TableModule = { default: TranslationTable };

const loaders: Readonly<Record<string, () => Promise<TableModule>>> = {
  en: () => import('./en.json'),
  de: () => import('./de.json'),
  es: () => import('./es.json'),
  zh: () => import('./zh.json'),
  ja: () => import('./ja.json'),
  ru: () => import('./ru.json'),
  ar: () => import('./ar.json'),
};

const loaded = new Map<string, TranslationTable>();
const empty: TranslationTable = Object.freeze({});

/** The table of a language that is already loaded; the empty table otherwise. */
export function loadedTable(id: string): TranslationTable | undefined {
  return loaded.get(id);
}

/**
 * Loads the table of `id` once. A language without a table module (Italian) gets the empty
 * table; a module that fails to load rejects, and the next call tries again.
 */
export async function loadTable(id: string): Promise<TranslationTable> {
  const known = loaded.get(id);
  if (known) return known;
  const loader = Object.prototype.hasOwnProperty.call(loaders, id) ? loaders[id] : undefined;
  const table = loader ? (await loader()).default : empty;
  loaded.set(id, table);
  return table;
}
