// BibTeX import: entries, @string macros with "#" joins, LaTeX decoding, the type and
// field mapping of the bibliography, and a report of the entries that could not be read.

import { decodeLatex } from './latex';
import {
  blankSource,
  firstYear,
  ImportError,
  importLimits,
  type ImportedSource,
  type ImportLimits,
  type ImportResult,
  type SkippedEntry,
} from './imported';
import type { PersonName, SourceType } from '../citations/types';

const typeMap: Record<string, SourceType> = {
  article: 'article',
  book: 'book',
  booklet: 'book',
  inbook: 'chapter',
  incollection: 'chapter',
  inproceedings: 'article',
  conference: 'article',
  phdthesis: 'thesis',
  mastersthesis: 'thesis',
  thesis: 'thesis',
  techreport: 'report',
  report: 'report',
  manual: 'report',
  online: 'web',
  electronic: 'web',
  www: 'web',
};

const months: Record<string, string> = {
  jan: 'January',
  feb: 'February',
  mar: 'March',
  apr: 'April',
  may: 'May',
  jun: 'June',
  jul: 'July',
  aug: 'August',
  sep: 'September',
  oct: 'October',
  nov: 'November',
  dec: 'December',
};

type Fields = Map<string, string>;

class Reader {
  private lineAt = 0;
  private line = 1;
  readonly macros = new Map<string, string>();

  constructor(readonly text: string) {}

  /** 1-based line of a position; positions are asked in increasing order. */
  lineOf(position: number): number {
    if (position < this.lineAt) {
      this.lineAt = 0;
      this.line = 1;
    }
    for (let i = this.lineAt; i < position; i++) if (this.text.charCodeAt(i) === 10) this.line++;
    this.lineAt = position;
    return this.line;
  }

  /** Index of the delimiter closing the one at `open`, or -1 when the file ends first. */
  closing(open: number): number {
    const text = this.text;
    const paren = text[open] === '(';
    let depth = 0;
    for (let i = open + 1; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c === 123) depth++;
      else if (c === 125) {
        if (depth === 0) return paren ? -1 : i;
        depth--;
      } else if (c === 41 && paren && depth === 0) return i;
      else if (
        c === 64 &&
        depth > 0 &&
        (text.charCodeAt(i - 1) === 10 || text.charCodeAt(i - 1) === 13) &&
        /^@[A-Za-z]+\s*[{(]/.test(text.slice(i, i + 40))
      ) {
        // A new entry at the start of a line while a brace is still open: the brace was never closed.
        return -1;
      }
    }
    return -1;
  }

  /** The start of the next entry at the start of a line after `from`. */
  nextLineEntry(from: number): number {
    const pattern = /(^|\n)[ \t]*@[A-Za-z]+\s*[{(]/g;
    pattern.lastIndex = from;
    const match = pattern.exec(this.text);
    return match ? match.index + match[0].indexOf('@') : this.text.length;
  }
}

const fieldName = /[^\s=,{}"#]+/y;
const bareWord = /[^\s,#{}"]+/y;

const isSpace = (c: number) => c === 32 || (c >= 9 && c <= 13) || c === 160;

/** Reads `name = value` pairs of an entry body (after the key) or of an @string body. */
function readFields(body: string, macros: Map<string, string>, problems: string[]): Fields {
  const fields: Fields = new Map();
  let i = 0;
  const n = body.length;
  const skipSpace = () => {
    while (i < n && isSpace(body.charCodeAt(i))) i++;
  };
  while (true) {
    while (i < n && (isSpace(body.charCodeAt(i)) || body.charCodeAt(i) === 44)) i++;
    if (i >= n) break;
    fieldName.lastIndex = i;
    const nameMatch = fieldName.exec(body);
    if (!nameMatch) {
      problems.push(`testo non leggibile: ${body.slice(i, i + 20).trim()}`);
      i = skipToComma(body, i);
      continue;
    }
    const name = nameMatch[0].toLowerCase();
    i += nameMatch[0].length;
    skipSpace();
    if (body[i] !== '=') {
      problems.push(`campo senza valore: ${name}`);
      i = skipToComma(body, i);
      continue;
    }
    i++;
    let value = '';
    let readAny = false;
    while (true) {
      skipSpace();
      const c = body[i];
      if (c === '{') {
        const end = matchBrace(body, i);
        if (end < 0) {
          problems.push(`parentesi non bilanciate nel campo ${name}`);
          i = n;
          break;
        }
        value += body.slice(i + 1, end);
        i = end + 1;
      } else if (c === '"') {
        let depth = 0;
        let j = i + 1;
        for (; j < n; j++) {
          const d = body.charCodeAt(j);
          if (d === 123) depth++;
          else if (d === 125) depth--;
          else if (d === 34 && depth <= 0 && body.charCodeAt(j - 1) !== 92) break;
        }
        value += body.slice(i + 1, j);
        i = j + 1;
      } else {
        bareWord.lastIndex = i;
        const bare = bareWord.exec(body);
        if (!bare) break;
        const word = bare[0];
        const lower = word.toLowerCase();
        const known = /^\d+$/.test(word) ? word : (macros.get(lower) ?? months[lower]);
        // Like BibTeX, an undefined macro reads as nothing.
        if (known === undefined) problems.push(`macro non definita: ${word}`);
        value += known ?? '';
        i += word.length;
      }
      readAny = true;
      skipSpace();
      if (body[i] === '#') {
        i++;
        continue;
      }
      break;
    }
    if (readAny && !fields.has(name)) fields.set(name, value);
  }
  return fields;
}

function matchBrace(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 123) depth++;
    else if (c === 125 && --depth === 0) return i;
  }
  return -1;
}

function skipToComma(text: string, from: number): number {
  let depth = 0;
  for (let i = from; i < text.length; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}') depth = Math.max(0, depth - 1);
    else if (text[i] === ',' && depth === 0) return i + 1;
  }
  return text.length;
}

/** Words of a name list at brace depth 0 (braced groups stay inside their word). */
function topWords(text: string): string[] {
  if (!text.includes('{')) return text.split(/\s+/).filter(Boolean);
  const words: string[] = [];
  let depth = 0;
  let start = -1;
  for (let i = 0; i <= text.length; i++) {
    const c = i < text.length ? text.charCodeAt(i) : 32;
    if (c === 123) depth++;
    else if (c === 125) depth = Math.max(0, depth - 1);
    if (depth === 0 && isSpace(c)) {
      if (start >= 0) words.push(text.slice(start, i));
      start = -1;
    } else if (start < 0) start = i;
  }
  return words;
}

function topSplit(text: string, separator: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '{') depth++;
    else if (c === '}') depth = Math.max(0, depth - 1);
    else if (c === separator && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

/**
 * A BibTeX name list: names split at "and" outside braces; "Family, Given",
 * "Family, Jr, Given" or "Given von Family"; a fully braced name is a family name alone.
 */
export function bibtexNames(raw: string): PersonName[] {
  const names: PersonName[] = [];
  let current: string[] = [];
  const flush = () => {
    if (current.length) {
      const name = oneName(current.join(' '));
      if (name) names.push(name);
    }
    current = [];
  };
  for (const word of topWords(raw)) {
    if (word.toLowerCase() === 'and') flush();
    else current.push(word);
  }
  flush();
  return names;
}

function oneName(raw: string): PersonName | null {
  if (raw.trim().toLowerCase() === 'others') return null;
  const parts = topSplit(raw, ',').map((part) => part.trim());
  if (parts.length >= 2) {
    const family = decodeLatex(parts.length >= 3 ? `${parts[0]} ${parts[1]}` : parts[0]);
    const given = decodeLatex(parts.slice(parts.length >= 3 ? 2 : 1).join(' '));
    if (!family) return given ? { family: given, given: '' } : null;
    return { family, given };
  }
  const words = topWords(raw);
  if (words.length === 0) return null;
  if (words.length === 1) {
    const family = decodeLatex(words[0]);
    return family ? { family, given: '' } : null;
  }
  // The family name starts at the first lower-case word ("von", "de") before the last word.
  let start = words.length - 1;
  for (let k = 1; k < words.length - 1; k++) {
    if (/^[a-z]/.test(words[k])) {
      start = k;
      break;
    }
  }
  return { family: decodeLatex(words.slice(start).join(' ')), given: decodeLatex(words.slice(0, start).join(' ')) };
}

/** An address or identifier: only escapes and braces removed (a "~" in an address is kept). */
function decodeAddress(raw: string): string {
  return raw
    .replace(/\\url\s*\{([^{}]*)\}/g, '$1')
    .replace(/\\([_%&#~$])(\{\})?/g, '$1')
    .replace(/[{}]/g, '')
    .replace(/\s+/g, '')
    .trim();
}

function toSource(type: string, fields: Fields): ImportedSource {
  const source = blankSource();
  const get = (...names: string[]) => {
    for (const name of names) {
      const value = fields.get(name);
      if (value !== undefined && value.trim()) return value;
    }
    return '';
  };
  const text = (...names: string[]) => decodeLatex(get(...names));
  source.type = typeMap[type] ?? 'other';
  source.authors = bibtexNames(get('author'));
  source.editors = bibtexNames(get('editor'));
  const subtitle = text('subtitle');
  source.title = subtitle && text('title') ? `${text('title')}: ${subtitle}` : text('title');
  source.container = text('journal', 'journaltitle', 'booktitle');
  source.publisher = text('publisher');
  source.place = text('address', 'location');
  source.year = firstYear(text('year')) || firstYear(text('date'));
  source.volume = text('volume');
  source.issue = text('number', 'issue');
  source.pages = text('pages');
  source.edition = text('edition');
  source.doi = decodeAddress(get('doi'));
  source.isbn = decodeAddress(get('isbn'));
  source.url = decodeAddress(get('url'));
  source.accessed = text('urldate');
  source.institution = text('school', 'institution');
  source.note = text('note');
  if (source.type === 'other' && source.url) source.type = 'web';
  return source;
}

/**
 * The sources of a BibTeX text, in file order, and the entries left out with the reason.
 * Never throws on malformed entries; a text over the size limit fails with ImportError,
 * and reading stops (keeping what was read) when the time limit runs out.
 */
export function parseBibtex(
  text: string,
  limits: ImportLimits = importLimits,
  clock: () => number = () => performance.now(),
): ImportResult {
  if (text.length > limits.maxChars)
    throw new ImportError('too-large', `File troppo grande (oltre ${Math.round(limits.maxChars / 1048576)} MB)`);
  const reader = new Reader(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
  const body = reader.text;
  const sources: ImportedSource[] = [];
  const keys: string[] = [];
  const skipped: SkippedEntry[] = [];
  const started = clock();
  let position = 0;
  let entries = 0;
  const read: RawEntry[] = [];
  const byKey = new Map<string, RawEntry>();
  while (position < body.length) {
    const at = body.indexOf('@', position);
    if (at < 0) break;
    if (++entries % 64 === 0 && clock() - started > limits.maxMillis) {
      skipped.push({ line: reader.lineOf(at), key: '', reason: 'tempo esaurito: il resto del file non è stato letto' });
      break;
    }
    const head = /^@\s*([A-Za-z][\w-]*)\s*([{(])/.exec(body.slice(at, at + 80));
    if (!head) {
      position = at + 1;
      continue;
    }
    const type = head[1].toLowerCase();
    const open = at + head[0].length - 1;
    const close = reader.closing(open);
    if (type === 'comment') {
      // "@comment" also appears as a plain word in comments; skip its group, or its line.
      const end = close >= 0 ? close : body.indexOf('\n', open);
      position = end < 0 ? body.length : end + 1;
      continue;
    }
    if (close < 0) {
      const next = reader.nextLineEntry(open + 1);
      skipped.push({
        line: reader.lineOf(at),
        key: keyOf(body.slice(open + 1, Math.min(next, open + 200))),
        reason: 'parentesi non bilanciate',
      });
      position = next;
      continue;
    }
    position = close + 1;
    if (type === 'preamble') continue;
    const inner = body.slice(open + 1, close);
    const problems: string[] = [];
    if (type === 'string') {
      for (const [name, value] of readFields(inner, reader.macros, problems)) reader.macros.set(name, value);
      continue;
    }
    const comma = topSplit(inner, ',')[0];
    const hasKey = !comma.includes('=');
    const key = hasKey ? comma.trim() : '';
    const fields = readFields(hasKey ? inner.slice(comma.length + 1) : inner, reader.macros, problems);
    const entry: RawEntry = { type, key, fields, line: reader.lineOf(at), problems };
    read.push(entry);
    if (key && !byKey.has(key.toLowerCase())) byKey.set(key.toLowerCase(), entry);
  }
  for (const entry of read) {
    const source = toSource(entry.type, inherited(entry, byKey));
    if (!source.title) {
      skipped.push({
        line: entry.line,
        key: entry.key,
        reason: entry.problems.length ? `voce senza titolo (${entry.problems[0]})` : 'voce senza titolo',
      });
      continue;
    }
    sources.push(source);
    keys.push(entry.key);
  }
  return { sources, keys, skipped };
}

interface RawEntry {
  type: string;
  key: string;
  fields: Fields;
  line: number;
  problems: string[];
}

/**
 * The fields of an entry with those of the entry its `crossref` names filled in where it
 * has none; the parent's title becomes the container of a part of a book or proceedings.
 */
function inherited(entry: RawEntry, byKey: Map<string, RawEntry>): Fields {
  const parentKey = entry.fields.get('crossref')?.trim().toLowerCase();
  const parent = parentKey ? byKey.get(parentKey) : undefined;
  if (!parent || parent === entry) return entry.fields;
  const fields = new Map(entry.fields);
  for (const [name, value] of parent.fields) {
    if (name === 'title' || name === 'subtitle' || name === 'crossref') continue;
    if (!fields.get(name)?.trim()) fields.set(name, value);
  }
  if (!fields.get('booktitle')?.trim() && parent.fields.get('title')) {
    const subtitle = parent.fields.get('subtitle');
    fields.set('booktitle', subtitle ? `${parent.fields.get('title')}: ${subtitle}` : parent.fields.get('title')!);
  }
  return fields;
}

function keyOf(head: string): string {
  return head.split(/[,\n]/)[0].trim().slice(0, 60);
}
