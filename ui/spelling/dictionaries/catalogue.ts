// The catalogue of free dictionaries offered for a language: Hunspell spelling dictionaries
// from a public repository with one folder per language, and LibreOffice's thesauri.

import { baseLanguage } from './language';
import type { DictionaryKind, DictionaryRecord } from './records';

export interface CatalogueEntry {
  readonly lang: string;
  readonly kind: DictionaryKind;
  /** The repository the entry comes from, named in its label and record name. */
  readonly origin: 'Hunspell' | 'LibreOffice';
  readonly label: string;
  /** Address of the file downloaded (a `.dic` brings its `.aff`). */
  readonly url: string;
  /** The repository page of the entry's folder ("Fonte e licenza"). */
  readonly info: string;
}

export const HUNSPELL_REPOSITORY = 'https://github.com/wooorm/dictionaries';
export const LIBREOFFICE_REPOSITORY = 'https://github.com/LibreOffice/dictionaries';
const HUNSPELL_RAW = 'https://raw.githubusercontent.com/wooorm/dictionaries/main/dictionaries';
const LIBREOFFICE_RAW = 'https://raw.githubusercontent.com/LibreOffice/dictionaries/master';

const HUNSPELL_CODES = [
  'it',
  'en',
  'en-GB',
  'de',
  'es',
  'fr',
  'pt',
  'pt-PT',
  'ru',
  'nl',
  'pl',
  'uk',
  'ca',
  'cs',
  'da',
  'el',
  'hu',
  'ro',
  'sv',
  'nb',
  'nn',
  'tr',
  'bg',
  'hr',
  'sk',
  'sl',
  'he',
  'fa',
  'ko',
  'vi',
  'lt',
  'lv',
  'et',
  'eu',
  'gl',
  'ga',
  'gd',
  'cy',
  'is',
  'mk',
  'sr',
  'ka',
  'hy',
  'mn',
  'ne',
  'la',
  'eo',
  'fo',
  'fy',
  'lb',
  'oc',
  'br',
  'rw',
  'tk',
];

const THESAURI: ReadonlyArray<readonly [string, string]> = [
  ['it', 'it_IT/th_it_IT_v2.dat'],
  ['en', 'en/th_en_US_v2.dat'],
  ['de', 'de/th_de_DE_v2.dat'],
  ['es', 'es/th_es_v2.dat'],
  ['fr', 'fr_FR/dictionaries/thes_fr.dat'],
  ['ru', 'ru_RU/th_ru_RU_M_aot_and_v2.dat'],
  ['ar', 'ar/th_ar.dat'],
  ['pt', 'pt_BR/th_pt_BR.dat'],
  ['pt-PT', 'pt_PT/th_pt_PT.dat'],
  ['pl', 'pl_PL/th_pl_PL_v2.dat'],
  ['ca', 'ca/dictionaries/th_ca_ES_v3.dat'],
  ['cs', 'cs_CZ/thes_cs_CZ.dat'],
  ['da', 'da_DK/th_da_DK.dat'],
  ['hu', 'hu_HU/th_hu_HU_v2.dat'],
  ['nb', 'no/th_nb_NO_v2.dat'],
  ['ro', 'ro/th_ro_RO_v2.dat'],
  ['sv', 'sv_SE/th_sv_SE.dat'],
  ['uk', 'uk_UA/th_uk_UA.dat'],
  ['bg', 'bg_BG/th_bg_BG_v2.dat'],
  ['sk', 'sk_SK/th_sk_SK_v2.dat'],
  ['sl', 'sl_SI/th_sl_SI_v2.dat'],
  ['id', 'id/th_id_ID_v2.dat'],
  ['gl', 'gl/thesaurus_gl.dat'],
  ['ne', 'ne_NP/th_ne_NP_v2.dat'],
  ['is', 'is/th_is.dat'],
  ['eo', 'eo/th_eo.dat'],
  ['mr', 'mr_IN/th_mr_IN_v2.dat'],
];

const folderOf = (path: string) => path.slice(0, path.lastIndexOf('/'));
const fileOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);

export const CATALOGUE: readonly CatalogueEntry[] = [
  ...HUNSPELL_CODES.map((code): CatalogueEntry => ({
    lang: code,
    kind: 'spelling',
    origin: 'Hunspell',
    label: `Hunspell · ${code}`,
    url: `${HUNSPELL_RAW}/${code}/index.dic`,
    info: `${HUNSPELL_REPOSITORY}/tree/main/dictionaries/${code}`,
  })),
  {
    lang: 'ar',
    kind: 'spelling',
    origin: 'Hunspell',
    label: 'Hunspell · Ayaspell (ar)',
    url: `${LIBREOFFICE_RAW}/ar/ar.dic`,
    info: `${LIBREOFFICE_REPOSITORY}/tree/master/ar`,
  },
  ...THESAURI.map(([code, path]): CatalogueEntry => ({
    lang: code,
    kind: 'thesaurus',
    origin: 'LibreOffice',
    label: `LibreOffice · ${fileOf(path)}`,
    url: `${LIBREOFFICE_RAW}/${path}`,
    info: `${LIBREOFFICE_REPOSITORY}/tree/master/${folderOf(path)}`,
  })),
];

/**
 * The entries offered for a language: the exact ones, then entries of the same base language
 * of a kind not yet covered; without an exact entry, all of the same base language.
 */
export function catalogueFor(language: string, catalogue: readonly CatalogueEntry[] = CATALOGUE): CatalogueEntry[] {
  const wanted = language.toLowerCase();
  const base = baseLanguage(language);
  const exact = catalogue.filter((e) => e.lang.toLowerCase() === wanted);
  const sameBase = catalogue.filter((e) => baseLanguage(e.lang) === base && e.lang.toLowerCase() !== wanted);
  if (exact.length === 0) return sameBase;
  const covered = new Set(exact.map((e) => e.kind));
  return [...exact, ...sameBase.filter((e) => !covered.has(e.kind))];
}

/** The name of the record an entry creates. */
export function catalogueRecordName(entry: CatalogueEntry, languageName: string): string {
  return entry.kind === 'spelling'
    ? `${languageName} — ortografia (${entry.origin})`
    : `${languageName} — sinonimi e contrari (${entry.origin})`;
}

/** True when a record was already downloaded from the entry's address. */
export function isCatalogueEntryAdded(entry: CatalogueEntry, records: readonly Pick<DictionaryRecord, 'source'>[]): boolean {
  return records.some((r) => r.source === entry.url);
}
