// Dictionary archives (.oxt, .xpi, .zip): only the best dictionary pair and the best thesaurus
// for the requested language are taken out, each within the size and time budgets.

import JSZip from 'jszip';
import { baseLanguage, languageFromFileName } from './language';
import { DictionaryError, MESSAGES } from './errors';

export interface NamedBytes {
  readonly name: string;
  readonly bytes: Uint8Array;
}

export interface ArchiveBudget {
  /** Most bytes one extracted file may have. */
  readonly maxFileBytes: number;
  /** Time allowed for opening the archive and extracting, in milliseconds. */
  readonly maxMillis: number;
  /** Most entries the archive may list. */
  readonly maxEntries: number;
  readonly now?: () => number;
}

export const MAX_FILE_BYTES = 83886080;
export const DEFAULT_ARCHIVE_BUDGET: ArchiveBudget = { maxFileBytes: MAX_FILE_BYTES, maxMillis: 20000, maxEntries: 20000 };

export function isArchiveName(name: string): boolean {
  return /\.(oxt|xpi|zip)$/i.test(name);
}

function baseName(path: string): string {
  return path.replace(/^.*\//, '');
}

/** Chooses the archive entries: the best `.dic` with its `.aff`, and the best `.dat`. */
export function chooseArchiveEntries(paths: readonly string[], language: string): string[] {
  const base = baseLanguage(language);
  const code = language.replace(/-/g, '_').toLowerCase();
  const score = (path: string) => {
    let s = 0;
    const lang = languageFromFileName(path);
    if (lang !== null && baseLanguage(lang) === base) s += 2;
    if (path.toLowerCase().includes(code)) s += 1;
    return s;
  };
  const candidates = paths.filter((p) => !p.endsWith('/') && /\.(aff|dic|dat)$/i.test(p) && !/^hyph_/i.test(baseName(p)));
  const stem = (p: string) => p.replace(/\.[^.]+$/, '');
  const affs = new Set(candidates.filter((p) => /\.aff$/i.test(p)).map(stem));
  const best = (list: string[]) => list.reduce<string | null>((top, p) => (top === null || score(p) > score(top) ? p : top), null);
  const chosen: string[] = [];
  const dic = best(candidates.filter((p) => /\.dic$/i.test(p) && affs.has(stem(p))));
  if (dic !== null) {
    chosen.push(
      dic,
      candidates.find((p) => /\.aff$/i.test(p) && stem(p) === stem(dic))!,
    );
  }
  const dat = best(candidates.filter((p) => /\.dat$/i.test(p)));
  if (dat !== null) chosen.push(dat);
  return chosen;
}

/** JSZip's chunked reader; its typings leave it out. */
interface ChunkStream {
  on(event: 'data', listener: (chunk: Uint8Array) => void): ChunkStream;
  on(event: 'error', listener: (error: Error) => void): ChunkStream;
  on(event: 'end', listener: () => void): ChunkStream;
  pause(): ChunkStream;
  resume(): ChunkStream;
}

async function extract(file: JSZip.JSZipObject, budget: ArchiveBudget, deadline: number, archive: string): Promise<Uint8Array> {
  const now = budget.now ?? (() => Date.now());
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let size = 0;
    let settled = false;
    const stream = (file as unknown as { internalStream(type: 'uint8array'): ChunkStream }).internalStream('uint8array');
    const fail = (error: Error) => {
      if (settled) return;
      settled = true;
      stream.pause();
      reject(error);
    };
    stream
      .on('data', (chunk: Uint8Array) => {
        size += chunk.length;
        if (size > budget.maxFileBytes) fail(new DictionaryError('too-large', MESSAGES.tooLarge, { name: baseName(file.name) }));
        else if (now() > deadline) fail(new DictionaryError('archive-slow', MESSAGES.archiveSlow, { name: archive }));
        else chunks.push(chunk);
      })
      .on('error', () => fail(new DictionaryError('archive-unreadable', MESSAGES.archiveUnreadable, { name: archive })))
      .on('end', () => {
        if (settled) return;
        settled = true;
        const out = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) {
          out.set(c, at);
          at += c.length;
        }
        resolve(out);
      })
      .resume();
  });
}

/** Opens an archive and returns at most three of its files, named by their base names. */
export async function openArchive(
  archive: NamedBytes,
  language: string,
  budget: ArchiveBudget = DEFAULT_ARCHIVE_BUDGET,
): Promise<NamedBytes[]> {
  const now = budget.now ?? (() => Date.now());
  const deadline = now() + budget.maxMillis;
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(archive.bytes);
  } catch {
    throw new DictionaryError('archive-unreadable', MESSAGES.archiveUnreadable, { name: archive.name });
  }
  const paths = Object.keys(zip.files);
  if (paths.length > budget.maxEntries) {
    throw new DictionaryError('archive-unreadable', MESSAGES.archiveUnreadable, { name: archive.name });
  }
  const chosen = chooseArchiveEntries(
    paths.filter((p) => !zip.files[p].dir),
    language,
  );
  if (chosen.length === 0) throw new DictionaryError('archive-empty', MESSAGES.archiveEmpty);
  const out: NamedBytes[] = [];
  for (const path of chosen) {
    out.push({ name: baseName(path), bytes: await extract(zip.files[path], budget, deadline, archive.name) });
  }
  return out;
}
