// Filling in a source from a DOI (Crossref), an ISBN (Open Library, then Google Books) or a
// web page's metadata, through the service request functions. Service addresses are
// settings; the public services are the defaults.

import { serviceRequest } from '../services/services';
import { parseNames } from '../citations/names';
import type { PersonName, SourceType } from '../citations/types';
import { findDoi, recogniseIdentifier, unrecognisedIdentifier } from './identifiers';
import { blankSource, firstYear, type ImportedSource } from './imported';

export interface LookupServers {
  crossref: string;
  openLibrary: string;
  googleBooks: string;
}

export const defaultLookupServers: LookupServers = {
  crossref: 'https://api.crossref.org',
  openLibrary: 'https://openlibrary.org',
  googleBooks: 'https://www.googleapis.com',
};

/** The settings keys that hold the service addresses. */
export const lookupServerKeys: Record<keyof LookupServers, string> = {
  crossref: 'crossrefServer',
  openLibrary: 'openLibraryServer',
  googleBooks: 'googleBooksServer',
};

/** The service addresses in a settings object; a missing or blank one is the public service. */
export function lookupServers(settings: Record<string, unknown>): LookupServers {
  const servers = { ...defaultLookupServers };
  for (const key of Object.keys(lookupServerKeys) as Array<keyof LookupServers>) {
    const value = settings[lookupServerKeys[key]];
    if (typeof value === 'string' && value.trim()) servers[key] = value.trim().replace(/\/+$/, '');
  }
  return servers;
}

export type LookupErrorCode = 'unrecognised' | 'not-found' | 'failed' | 'invalid';

/** A look-up that gave nothing to store; `message` is shown in the source dialog. */
export class LookupError extends Error {
  constructor(
    readonly code: LookupErrorCode,
    message: string,
  ) {
    super(message);
    this.name = 'LookupError';
  }
}

export interface LookupOptions {
  servers?: LookupServers;
  /** Longest wait for one service answer; the default is 20 seconds. */
  timeoutMs?: number;
  /** Today, for the access date of web pages. */
  today?: Date;
}

const defaultTimeout = 20_000;

async function get(url: string, options: LookupOptions, accept: string): Promise<{ status: number; body: string }> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new LookupError('failed', 'timeout')), options.timeoutMs ?? defaultTimeout);
  });
  try {
    return await Promise.race([serviceRequest('GET', url, { Accept: accept }), limit]);
  } catch (error) {
    if (error instanceof LookupError) throw error;
    throw new LookupError('failed', error instanceof Error ? error.message : String(error));
  } finally {
    clearTimeout(timer);
  }
}

function parseJson(body: string): unknown {
  try {
    return JSON.parse(body);
  } catch {
    throw new LookupError('invalid', 'risposta non valida del servizio');
  }
}

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
const first = (value: unknown): unknown => (Array.isArray(value) ? value[0] : value);

const entities: Record<string, string> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: ' ',
  ndash: '–',
  mdash: '—',
  hellip: '…',
  lsquo: '‘',
  rsquo: '’',
  ldquo: '“',
  rdquo: '”',
  laquo: '«',
  raquo: '»',
  egrave: 'è',
  eacute: 'é',
  agrave: 'à',
  aacute: 'á',
  igrave: 'ì',
  iacute: 'í',
  ograve: 'ò',
  oacute: 'ó',
  ugrave: 'ù',
  uacute: 'ú',
  Egrave: 'È',
  Eacute: 'É',
  Agrave: 'À',
  ccedil: 'ç',
  uuml: 'ü',
  ouml: 'ö',
  auml: 'ä',
  szlig: 'ß',
  ntilde: 'ñ',
};

/** HTML character references decoded; the result is text, never markup. */
export function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === '#') {
      const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : whole;
    }
    return entities[name] ?? whole;
  });
}

/** Service text as plain text: markup tags dropped, references decoded, white space collapsed. */
function plain(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value !== 'string') return '';
  return decodeEntities(value.replace(/<[^<>]*>/g, ''))
    .replace(/\s+/g, ' ')
    .trim();
}

/** Service text that is an identifier or a number: white space collapsed, nothing removed. */
function bare(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return typeof value === 'string' ? value.replace(/\s+/g, ' ').trim() : '';
}

const crossrefTypes: Record<string, SourceType> = {
  'journal-article': 'article',
  'proceedings-article': 'article',
  'posted-content': 'article',
  book: 'book',
  monograph: 'book',
  'edited-book': 'book',
  'reference-book': 'book',
  'book-chapter': 'chapter',
  'book-section': 'chapter',
  'book-part': 'chapter',
  dissertation: 'thesis',
  report: 'report',
  'report-component': 'report',
};

function crossrefNames(value: unknown): PersonName[] {
  if (!Array.isArray(value)) return [];
  const names: PersonName[] = [];
  for (const item of value) {
    const person = record(item);
    if (!person) continue;
    const family = plain(person.family) || plain(person.name);
    if (family) names.push({ family, given: plain(person.family) ? plain(person.given) : '' });
  }
  return names;
}

function dateYear(value: unknown): string {
  const parts = first(record(value)?.['date-parts']);
  const year = Array.isArray(parts) ? parts[0] : undefined;
  return typeof year === 'number' || (typeof year === 'string' && /^\d{4}$/.test(year)) ? String(year) : '';
}

/** The source of a DOI, from Crossref's `/works/<DOI>`. */
export async function lookupDoi(doi: string, options: LookupOptions = {}): Promise<ImportedSource> {
  const servers = options.servers ?? defaultLookupServers;
  const reply = await get(`${servers.crossref}/works/${encodeURIComponent(doi)}`, options, 'application/json');
  if (reply.status === 404) throw new LookupError('not-found', 'DOI non trovato');
  if (reply.status < 200 || reply.status > 299) throw new LookupError('failed', `HTTP ${reply.status}`);
  const data = record(parseJson(reply.body));
  const work = record(data?.message);
  if (!work || (data?.['message-type'] !== undefined && data['message-type'] !== 'work'))
    throw new LookupError('invalid', 'risposta non valida del servizio');
  const answered = bare(work.DOI);
  if (answered && answered.toLowerCase() !== doi.toLowerCase())
    throw new LookupError('invalid', `la risposta riguarda un altro DOI (${answered})`);
  const source = blankSource();
  source.type = crossrefTypes[bare(work.type)] ?? 'other';
  source.authors = crossrefNames(work.author);
  source.editors = crossrefNames(work.editor);
  const title = plain(first(work.title));
  const subtitle = plain(first(work.subtitle));
  source.title = subtitle && title ? `${title}: ${subtitle}` : title;
  if (!source.title) throw new LookupError('invalid', 'la risposta non contiene un titolo');
  source.container = plain(first(work['container-title']));
  source.publisher = plain(work.publisher);
  source.place = plain(work['publisher-location']);
  source.year = dateYear(work.issued) || dateYear(work.published);
  source.volume = bare(work.volume);
  source.issue = bare(work.issue);
  source.pages = bare(work.page);
  source.doi = answered || doi;
  source.isbn = bare(first(work.ISBN));
  return source;
}

function isbnVariants(isbn: string): Set<string> {
  const variants = new Set([isbn]);
  if (isbn.length === 10) {
    const core = `978${isbn.slice(0, 9)}`;
    let sum = 0;
    for (let i = 0; i < 12; i++) sum += Number(core[i]) * (i % 2 ? 3 : 1);
    variants.add(core + ((10 - (sum % 10)) % 10));
  } else if (isbn.startsWith('978')) {
    const core = isbn.slice(3, 12);
    let sum = 0;
    for (let i = 0; i < 9; i++) sum += Number(core[i]) * (10 - i);
    const check = (11 - (sum % 11)) % 11;
    variants.add(core + (check === 10 ? 'X' : String(check)));
  }
  return variants;
}

async function openLibrary(isbn: string, options: LookupOptions, servers: LookupServers): Promise<ImportedSource | null> {
  const reply = await get(
    `${servers.openLibrary}/api/books?bibkeys=ISBN:${encodeURIComponent(isbn)}&format=json&jscmd=data`,
    options,
    'application/json',
  );
  if (reply.status < 200 || reply.status > 299) throw new LookupError('failed', `HTTP ${reply.status}`);
  const entry = record(record(parseJson(reply.body))?.[`ISBN:${isbn}`]);
  if (!entry) return null;
  const source = blankSource();
  source.type = 'book';
  source.authors = (Array.isArray(entry.authors) ? entry.authors : []).flatMap((author) =>
    parseNames(plain(record(author)?.name)).slice(0, 1),
  );
  const title = plain(entry.title);
  const subtitle = plain(entry.subtitle);
  source.title = subtitle && title ? `${title}: ${subtitle}` : title;
  if (!source.title) return null;
  source.publisher = plain(record(first(entry.publishers))?.name);
  source.place = plain(record(first(entry.publish_places))?.name);
  source.year = firstYear(plain(entry.publish_date));
  source.isbn = isbn;
  return source;
}

async function googleBooks(isbn: string, options: LookupOptions, servers: LookupServers): Promise<ImportedSource | null> {
  const reply = await get(`${servers.googleBooks}/books/v1/volumes?q=isbn:${encodeURIComponent(isbn)}`, options, 'application/json');
  if (reply.status < 200 || reply.status > 299) throw new LookupError('failed', `HTTP ${reply.status}`);
  const items = record(parseJson(reply.body))?.items;
  const info = record(record(first(items))?.volumeInfo);
  if (!info) return null;
  // A search may answer a different book: accept it only when it carries the ISBN asked for.
  const identifiers = Array.isArray(info.industryIdentifiers)
    ? info.industryIdentifiers.map((item) => plain(record(item)?.identifier).replace(/[\s-]/g, '').toUpperCase())
    : [];
  const wanted = isbnVariants(isbn);
  if (identifiers.length && !identifiers.some((identifier) => wanted.has(identifier))) return null;
  const source = blankSource();
  source.type = 'book';
  source.authors = (Array.isArray(info.authors) ? info.authors : []).flatMap((name) => parseNames(plain(name)).slice(0, 1));
  const title = plain(info.title);
  const subtitle = plain(info.subtitle);
  source.title = subtitle && title ? `${title}: ${subtitle}` : title;
  if (!source.title) return null;
  source.publisher = plain(info.publisher);
  source.year = firstYear(plain(info.publishedDate));
  source.isbn = isbn;
  return source;
}

/** The source of an ISBN: Open Library first, then Google Books; "ISBN non trovato" when neither has it. */
export async function lookupIsbn(isbn: string, options: LookupOptions = {}): Promise<ImportedSource> {
  const servers = options.servers ?? defaultLookupServers;
  let failure: LookupError | null = null;
  let answered = false;
  for (const service of [openLibrary, googleBooks]) {
    try {
      const found = await service(isbn, options, servers);
      if (found) return found;
      answered = true;
    } catch (error) {
      failure = error instanceof LookupError ? error : new LookupError('failed', String(error));
    }
  }
  if (failure && !answered) throw failure;
  throw new LookupError('not-found', 'ISBN non trovato');
}

/** The `meta` elements of a page (keys lower-cased, values decoded) and its document title. */
export function readPageMeta(html: string): { meta: Map<string, string[]>; title: string } {
  const head = html.length > 2_000_000 ? html.slice(0, 2_000_000) : html;
  const meta = new Map<string, string[]>();
  for (const tag of head.matchAll(/<meta\b([^>]*)>/gi)) {
    const attributes = new Map<string, string>();
    for (const attribute of tag[1].matchAll(/([^\s=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/g)) {
      attributes.set(attribute[1].toLowerCase(), attribute[2] ?? attribute[3] ?? attribute[4] ?? '');
    }
    const key = (attributes.get('name') ?? attributes.get('property'))?.toLowerCase();
    const content = attributes.get('content');
    if (!key || content === undefined) continue;
    const value = plain(content);
    if (!value) continue;
    const list = meta.get(key);
    if (list) list.push(value);
    else meta.set(key, [value]);
  }
  const title = plain(/<title\b[^>]*>([\s\S]*?)<\/title>/i.exec(head)?.[1] ?? '');
  return { meta, title };
}

const localDate = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;

/** The source of a web page, from its metadata; a DOI named in it is looked up at Crossref first. */
export async function lookupWebPage(address: string, options: LookupOptions = {}): Promise<ImportedSource> {
  const reply = await get(address, options, 'text/html,application/xhtml+xml;q=0.9,*/*;q=0.5');
  if (reply.status < 200 || reply.status > 299) throw new LookupError('failed', `HTTP ${reply.status}`);
  const { meta, title } = readPageMeta(reply.body);
  const one = (...keys: string[]) => {
    for (const key of keys) {
      const value = meta.get(key)?.[0];
      if (value) return value;
    }
    return '';
  };
  const doi = findDoi(one('citation_doi', 'dc.identifier').replace(/^doi:\s*/i, ''));
  if (doi) {
    try {
      return { ...(await lookupDoi(doi, options)), url: address };
    } catch {
      // The page's own data follow.
    }
  }
  const source = blankSource();
  const authorValues = meta.get('citation_author') ?? [one('author', 'article:author', 'dc.creator')].filter(Boolean);
  source.authors = authorValues.filter((value) => !/^https?:/i.test(value)).flatMap((value) => parseNames(value));
  source.year = firstYear(one('citation_publication_date', 'citation_date', 'article:published_time', 'date', 'dc.date'));
  const journal = one('citation_journal_title');
  if (journal) {
    source.type = 'article';
    source.container = journal;
  } else {
    source.type = 'web';
    let host = '';
    try {
      host = new URL(address).hostname.replace(/^www\./i, '');
    } catch {
      host = '';
    }
    source.container = one('og:site_name') || host;
  }
  source.title = one('citation_title', 'og:title', 'twitter:title') || title;
  source.publisher = one('citation_publisher');
  source.volume = one('citation_volume');
  source.issue = one('citation_issue');
  source.pages = [one('citation_firstpage'), one('citation_lastpage')].filter(Boolean).join('-');
  source.url = address;
  source.accessed = localDate(options.today ?? new Date());
  return source;
}

/** A filled source for a pasted DOI, ISBN or web address. */
export async function lookupSource(text: string, options: LookupOptions = {}): Promise<ImportedSource> {
  const identifier = recogniseIdentifier(text);
  switch (identifier.kind) {
    case 'doi':
      return lookupDoi(identifier.value, options);
    case 'isbn':
      return lookupIsbn(identifier.value, options);
    case 'url':
      return lookupWebPage(identifier.value, options);
    default:
      throw new LookupError('unrecognised', unrecognisedIdentifier);
  }
}
