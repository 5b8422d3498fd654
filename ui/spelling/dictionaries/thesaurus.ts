// Thesauri of synonyms and antonyms: MyThes `.dat` files, tables, `=>` lines and JSON, and the
// stored form (one line per head word: word TAB synonyms|… TAB antonyms|…).

export interface ThesaurusEntry {
  readonly synonyms: readonly string[];
  readonly antonyms: readonly string[];
}

export type Thesaurus = ReadonlyMap<string, ThesaurusEntry>;

/** Collects terms per head word, dropping the head word itself and repeats. */
class ThesaurusBuilder {
  private readonly entries = new Map<string, { synonyms: string[]; antonyms: string[] }>();

  add(head: string, synonyms: readonly string[], antonyms: readonly string[]): void {
    const word = head.trim();
    if (word === '') return;
    let entry = this.entries.get(word);
    if (!entry) {
      entry = { synonyms: [], antonyms: [] };
      this.entries.set(word, entry);
    }
    const key = word.toLowerCase();
    for (const [terms, into] of [
      [synonyms, entry.synonyms],
      [antonyms, entry.antonyms],
    ] as const) {
      for (const raw of terms) {
        const term = raw.trim();
        if (term === '' || term.toLowerCase() === key || into.includes(term)) continue;
        into.push(term);
      }
    }
  }

  build(): Map<string, ThesaurusEntry> {
    const out = new Map<string, ThesaurusEntry>();
    for (const [word, entry] of this.entries) {
      if (entry.synonyms.length > 0 || entry.antonyms.length > 0) out.set(word, entry);
    }
    return out;
  }
}

const BROADER = new Set(['generic term', 'hypernym', 'iperonimo', 'hyperonym', 'oberbegriff']);
const ANTONYM = new Set([
  'antonym',
  'antonyms',
  'antonimo',
  'antonimi',
  'contrario',
  'contrari',
  'antónimo',
  'antónimos',
  'antonyme',
  'antonymes',
  'gegenwort',
  'gegenteil',
  'gegensatz',
  'антоним',
  'антонимы',
  'ضد',
  '反义词',
  '反義語',
  '対義語',
]);
const RELATED = new Set(['similar term', 'related term']);

/** Reads a MyThes thesaurus already decoded (its first line names the character set). */
export function parseMyThes(text: string): Map<string, ThesaurusEntry> {
  const builder = new ThesaurusBuilder();
  const lines = text.split(/\r?\n|\r/);
  let head: string | null = null;
  let remaining = 0;
  for (let i = 1; i < lines.length; i++) {
    const line = lines[i];
    const headMatch = /^([^|(][^|]*)\|(\d+)\s*$/.exec(line);
    if (headMatch && remaining === 0) {
      head = headMatch[1];
      remaining = Number(headMatch[2]);
      continue;
    }
    if (head === null || remaining === 0) continue;
    remaining--;
    const plain: string[] = [];
    const related: string[] = [];
    const antonyms: string[] = [];
    for (const field of line.split('|').slice(1)) {
      const m = /^(.*?)\s*\(([^()]*)\)\s*$/.exec(field);
      const term = (m ? m[1] : field).trim();
      const marker = m ? m[2].trim().toLowerCase() : '';
      if (BROADER.has(marker)) continue;
      if (ANTONYM.has(marker)) antonyms.push(term);
      else if (RELATED.has(marker)) related.push(term);
      else plain.push(term);
    }
    builder.add(head, [...plain, ...related], antonyms);
  }
  return builder.build();
}

const COLUMN_TITLES = new Set(['word', 'parola', 'term', 'termine', 'lemma', 'wort', 'palabra', 'mot', 'слово', '词', '単語', 'كلمة']);

function terms(field: string | undefined): string[] {
  if (field === undefined) return [];
  return field
    .split(/[|,]/)
    .map((t) =>
      t
        .trim()
        .replace(/^["'“”«»]+|["'“”«»]+$/g, '')
        .trim(),
    )
    .filter((t) => t !== '');
}

/** Reads a table, `=>` lines or plain lines of synonyms. `antonymsOnly` sends every term to antonyms. */
export function parseThesaurusTable(text: string, antonymsOnly = false): Map<string, ThesaurusEntry> {
  const builder = new ThesaurusBuilder();
  const add = (head: string, given: string[], antonyms: string[] = []) =>
    antonymsOnly ? builder.add(head, [], [...given, ...antonyms]) : builder.add(head, given, antonyms);
  let firstTableLine = true;
  for (const raw of text.split(/\r?\n|\r/)) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#') || line.startsWith('//')) continue;
    const arrow = line.indexOf('=>');
    if (arrow >= 0) {
      const right = terms(line.slice(arrow + 2));
      for (const head of terms(line.slice(0, arrow))) add(head, right);
    } else if (line.includes('\t') || line.includes(';')) {
      const fields = line.split(line.includes('\t') ? '\t' : ';');
      const head = terms(fields[0])[0] ?? '';
      if (firstTableLine && COLUMN_TITLES.has(head.toLowerCase())) {
        firstTableLine = false;
        continue;
      }
      firstTableLine = false;
      add(head, terms(fields[1]), terms(fields[2]));
    } else {
      const words = terms(line);
      for (const head of words) add(head, words);
    }
  }
  return builder.build();
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

/** Reads a JSON thesaurus (a list of entries, or an object from word to terms). */
export function parseThesaurusJson(text: string, antonymsOnly = false): Map<string, ThesaurusEntry> {
  const builder = new ThesaurusBuilder();
  const add = (head: unknown, synonyms: string[], antonyms: string[]) => {
    if (typeof head !== 'string') return;
    if (antonymsOnly) builder.add(head, [], [...synonyms, ...antonyms]);
    else builder.add(head, synonyms, antonyms);
  };
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return new Map();
  }
  if (Array.isArray(data)) {
    for (const item of data) {
      if (!item || typeof item !== 'object') continue;
      const o = item as Record<string, unknown>;
      add(o.word ?? o.term, stringList(o.synonyms), stringList(o.antonyms));
    }
  } else if (data && typeof data === 'object') {
    for (const [word, value] of Object.entries(data)) {
      if (Array.isArray(value)) add(word, stringList(value), []);
      else if (value && typeof value === 'object') {
        const o = value as Record<string, unknown>;
        add(word, stringList(o.synonyms), stringList(o.antonyms));
      }
    }
  }
  return builder.build();
}

/** The stored form of a thesaurus. */
export function serialiseThesaurus(thesaurus: Thesaurus): string {
  const clean = (t: string) => t.replace(/[\t\n|]/g, ' ');
  return [...thesaurus]
    .map(([word, e]) => `${clean(word)}\t${e.synonyms.map(clean).join('|')}\t${e.antonyms.map(clean).join('|')}`)
    .join('\n');
}

/** Reads the stored form back. */
export function parseThesaurusEntries(entries: string): Map<string, ThesaurusEntry> {
  const out = new Map<string, ThesaurusEntry>();
  for (const line of entries.split('\n')) {
    if (line === '') continue;
    const [word, synonyms = '', antonyms = ''] = line.split('\t');
    out.set(word, {
      synonyms: synonyms === '' ? [] : synonyms.split('|'),
      antonyms: antonyms === '' ? [] : antonyms.split('|'),
    });
  }
  return out;
}
