// Adding dictionaries from an address: file pages of code-hosting sites become raw-file
// addresses, and a `.dic` or `.aff` brings its companion along.

import type { NamedBytes } from './archive';
import { DictionaryError, MESSAGES } from './errors';
import { addDictionaryFiles, type ImportContext, type ImportOptions } from './importer';
import type { DictionaryRecord } from './records';

/** The part of a `fetch` response that downloads need (the host's `fetch_url` gives the same). */
export interface FetchedFile {
  readonly ok: boolean;
  readonly status: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export type Fetcher = (url: string) => Promise<FetchedFile>;

/** The raw-file address of a repository file page; other addresses are returned unchanged. */
export function rawFileAddress(address: string): string {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return address;
  }
  const parts = url.pathname.split('/');
  // ['', owner, repo, 'blob', ref, ...path]
  if (url.hostname === 'github.com' && parts.length > 5 && parts[3] === 'blob') {
    return `https://raw.githubusercontent.com/${parts[1]}/${parts[2]}/${parts.slice(4).join('/')}`;
  }
  if (parts[3] === 'blob' && parts.length > 5) {
    parts[3] = 'raw';
    url.pathname = parts.join('/');
    return url.toString();
  }
  // GitLab writes file pages as /<owner>/<repo>/-/blob/<ref>/<path>.
  const gitlab = url.pathname.indexOf('/-/blob/');
  if (gitlab > 0) {
    url.pathname = `${url.pathname.slice(0, gitlab)}/-/raw/${url.pathname.slice(gitlab + 8)}`;
    return url.toString();
  }
  return address;
}

function fileNameOf(address: string): string {
  const path = new URL(address).pathname;
  const last = path.slice(path.lastIndexOf('/') + 1);
  let name: string;
  try {
    name = decodeURIComponent(last);
  } catch {
    name = last;
  }
  return name === '' ? 'dizionario' : name;
}

function folderNameOf(address: string): string | undefined {
  const segments = new URL(address).pathname.split('/').filter(Boolean);
  const folder = segments[segments.length - 2];
  return folder === undefined ? undefined : decodeURIComponent(folder);
}

async function download(fetcher: Fetcher, url: string): Promise<Uint8Array> {
  const response = await fetcher(url);
  if (!response.ok) throw new DictionaryError('download', `HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

export interface DownloadedFiles {
  readonly files: NamedBytes[];
  /** Name for the records when the file is an `index` file: its folder's name. */
  readonly name?: string;
}

/** Downloads a dictionary file and, for `.dic`/`.aff`, its companion (a missing one is ignored). */
export async function downloadDictionaryFiles(address: string, fetcher: Fetcher): Promise<DownloadedFiles> {
  const trimmed = address.trim();
  if (!/^https?:\/\//i.test(trimmed)) throw new DictionaryError('bad-address', MESSAGES.badAddress);
  const url = rawFileAddress(trimmed);
  const name = fileNameOf(url);
  const files: NamedBytes[] = [{ name, bytes: await download(fetcher, url) }];
  const m = /\.(dic|aff)$/i.exec(name);
  if (m) {
    const other = m[1].toLowerCase() === 'dic' ? 'aff' : 'dic';
    const u = new URL(url);
    u.pathname = u.pathname.replace(/\.(dic|aff)$/i, `.${other}`);
    try {
      files.push({ name: name.replace(/\.(dic|aff)$/i, `.${other}`), bytes: await download(fetcher, u.toString()) });
    } catch {
      // The companion is optional: a lone file may still be a word list.
    }
  }
  const base = name.replace(/\.[^.]+$/, '');
  return { files, name: base.toLowerCase() === 'index' ? folderNameOf(url) : undefined };
}

/** Downloads and adds; the records get the address as their source. */
export async function addDictionaryFromUrl(
  address: string,
  options: Omit<ImportOptions, 'source'>,
  context: ImportContext & { readonly fetcher: Fetcher },
): Promise<DictionaryRecord[]> {
  const downloaded = await downloadDictionaryFiles(address, context.fetcher);
  return addDictionaryFiles(
    downloaded.files,
    { ...options, name: options.name?.trim() || downloaded.name, source: address.trim() },
    context,
  );
}
