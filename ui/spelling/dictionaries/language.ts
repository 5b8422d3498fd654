// The language a dictionary file serves, read from its name (it_IT.dic, th_de_DE_v2.dat).

const NOT_LANGUAGES = new Set(['dic', 'aff', 'dat', 'txt', 'csv', 'tsv', 'zip', 'oxt', 'xpi', 'the', 'new', 'all', 'my']);
const KEEP_REGION = new Set(['pt-BR', 'pt-PT', 'en-GB', 'zh-TW']);

/** The language code in a file name, or null when the name gives none. */
export function languageFromFileName(path: string): string | null {
  const name = path.replace(/^.*[\\/]/, '').replace(/^(?:thesaurus_|thes_|th_|hyph_)/, '');
  const m = /^([a-z]{2,3})(?:[_-]([A-Za-z]{2}))?(?=[_.-]|$)/.exec(name);
  if (!m || NOT_LANGUAGES.has(m[1])) return null;
  if (m[2] !== undefined) {
    const withRegion = `${m[1]}-${m[2].toUpperCase()}`;
    if (KEEP_REGION.has(withRegion)) return withRegion;
  }
  return m[1];
}

/** The base language of a code: the part before `-` or `_`, in lower case. */
export function baseLanguage(code: string): string {
  return code.split(/[-_]/)[0].toLowerCase();
}
