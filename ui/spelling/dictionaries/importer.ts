// Adding dictionary files: archives opened, Hunspell pairs decoded and counted, thesauri and
// word lists recognised, each record stored after its payload.

import { DEFAULT_ARCHIVE_BUDGET, MAX_FILE_BYTES, isArchiveName, openArchive, type ArchiveBudget, type NamedBytes } from './archive';
import { affixCharset, decodeText, latin1, mythesCharset } from './charset';
import { DictionaryError, MESSAGES } from './errors';
import {
  newDictionaryId,
  type DictionaryFormat,
  type DictionaryKind,
  type DictionaryPayload,
  type DictionaryRecord,
  type DictionaryStore,
} from './records';
import { parseMyThes, parseThesaurusJson, parseThesaurusTable, serialiseThesaurus, type ThesaurusEntry } from './thesaurus';
import { compileTexts } from './spellerbuild';
import type { CompiledPayload } from './spellermessages';
import { parseWordList } from './wordlist';

export type ContentKind = 'auto' | 'spelling' | 'thesaurus' | 'antonyms';

export interface ImportOptions {
  readonly language: string;
  readonly kind: ContentKind;
  readonly name?: string;
  /** Recorded as the records' `source` instead of the file name. */
  readonly source?: string;
}

export interface ImportContext {
  readonly store: DictionaryStore;
  readonly now?: () => number;
  readonly random?: () => number;
  readonly archiveBudget?: ArchiveBudget;
  /** Compiles a Hunspell pair's texts (the app does it in the speller worker); here by default. */
  readonly compile?: (aff: string, dic: string) => Promise<CompiledPayload>;
}

function ext(name: string): string {
  const m = /\.([^./\\]+)$/.exec(name);
  return m ? m[1].toLowerCase() : '';
}

function stemOf(name: string): string {
  return name.replace(/^.*[\\/]/, '').replace(/\.[^.]+$/, '');
}

/** True when a file that is neither a pair nor an affix file holds a thesaurus. */
export function looksLikeThesaurus(file: NamedBytes, kind: ContentKind): boolean {
  if (kind === 'thesaurus' || kind === 'antonyms') return true;
  if (ext(file.name) === 'dat') return true;
  if (kind === 'spelling') return false;
  if (/^(?:th|thes|thesaurus|syn|synonyms|sinonimi)[_-]/i.test(file.name.replace(/^.*[\\/]/, ''))) return true;
  const head = latin1(file.bytes, 4000);
  return head.includes('=>') || /[;\t][^\n]*[|,]/.test(head);
}

interface Prepared {
  readonly file: string;
  readonly kind: DictionaryKind;
  readonly format: DictionaryFormat;
  readonly count: number;
  /** The payload, or its stored text when it is ready made. */
  readonly payload: DictionaryPayload | string;
}

function prepareThesaurus(file: NamedBytes, kind: ContentKind): Prepared {
  const e = ext(file.name);
  let entries: Map<string, ThesaurusEntry>;
  let fmt: DictionaryFormat;
  if (e === 'dat') {
    fmt = 'mythes';
    entries = parseMyThes(decodeText(file.bytes, mythesCharset(file.bytes)));
    if (kind === 'antonyms') {
      entries = new Map([...entries].map(([w, t]) => [w, { synonyms: [], antonyms: [...t.synonyms, ...t.antonyms] }]));
    }
  } else {
    const text = decodeText(file.bytes, 'utf-8');
    fmt = e === 'json' ? 'json' : 'table';
    entries = e === 'json' ? parseThesaurusJson(text, kind === 'antonyms') : parseThesaurusTable(text, kind === 'antonyms');
  }
  if (entries.size === 0) {
    throw new DictionaryError('no-thesaurus-entries', MESSAGES.noThesaurusEntries, { name: file.name });
  }
  return { file: file.name, kind: 'thesaurus', format: fmt, count: entries.size, payload: { entries: serialiseThesaurus(entries) } };
}

function prepareWordList(file: NamedBytes): Prepared {
  const words = parseWordList(file.name, decodeText(file.bytes, 'utf-8'));
  if (words.length === 0) throw new DictionaryError('no-words', MESSAGES.noWords, { name: file.name });
  return {
    file: file.name,
    kind: 'spelling',
    format: ext(file.name) === 'json' ? 'json' : 'wordlist',
    count: words.length,
    payload: { words },
  };
}

async function prepareHunspell(dic: NamedBytes, aff: NamedBytes, compile: ImportContext['compile']): Promise<Prepared> {
  const charset = affixCharset(aff.bytes);
  const affText = decodeText(aff.bytes, charset);
  const dicText = decodeText(dic.bytes, charset);
  const { count, payload } = compile ? await compile(affText, dicText) : compileTexts(affText, dicText);
  return { file: dic.name, kind: 'spelling', format: 'hunspell', count, payload };
}

/**
 * Adds dictionary files and returns the records created. Each record is stored as soon as it
 * is ready (payload first); an error stops the import, keeping the records already stored.
 */
export async function addDictionaryFiles(
  input: readonly NamedBytes[],
  options: ImportOptions,
  context: ImportContext,
): Promise<DictionaryRecord[]> {
  for (const file of input) {
    if (file.bytes.length > MAX_FILE_BYTES) {
      throw new DictionaryError('too-large', MESSAGES.tooLarge, { name: file.name });
    }
  }
  const files: NamedBytes[] = [];
  for (const file of input) {
    if (isArchiveName(file.name))
      files.push(...(await openArchive(file, options.language, context.archiveBudget ?? DEFAULT_ARCHIVE_BUDGET)));
    else files.push(file);
  }

  const now = context.now ?? (() => Date.now());
  const created: DictionaryRecord[] = [];
  const store = async (prepared: Prepared) => {
    const time = now();
    const record: DictionaryRecord = {
      id: newDictionaryId(time, context.random),
      name: options.name?.trim() || stemOf(prepared.file),
      lang: options.language,
      kind: prepared.kind,
      format: prepared.format,
      source: options.source ?? prepared.file,
      count: prepared.count,
      enabled: true,
      added: time,
    };
    const { payload } = prepared;
    await context.store.writePayload(record.id, typeof payload === 'string' ? payload : JSON.stringify(payload));
    await context.store.appendRecord(record);
    context.store.clearCache?.(record.id);
    created.push(record);
  };

  const used = new Set<NamedBytes>();
  if (options.kind !== 'thesaurus' && options.kind !== 'antonyms') {
    const affs = files.filter((f) => ext(f.name) === 'aff');
    for (const dic of files.filter((f) => ext(f.name) === 'dic')) {
      const aff = affs.find((a) => stemOf(a.name) === stemOf(dic.name)) ?? (affs.length === 1 ? affs[0] : undefined);
      if (!aff) continue;
      used.add(dic).add(aff);
      await store(await prepareHunspell(dic, aff, context.compile));
    }
  }
  const rest = files.filter((f) => !used.has(f) && ext(f.name) !== 'aff' && ext(f.name) !== 'idx');
  for (const file of rest) {
    await store(looksLikeThesaurus(file, options.kind) ? prepareThesaurus(file, options.kind) : prepareWordList(file));
  }
  if (created.length === 0) throw new DictionaryError('missing-pair', MESSAGES.missingPair);
  return created;
}
