// Dictionary records (the settings list `customDicts`) and their stored payloads.

import type { CompiledDictionary } from '../hunspell/compiled';

export type DictionaryKind = 'spelling' | 'thesaurus';
export type DictionaryFormat = 'hunspell' | 'wordlist' | 'json' | 'mythes' | 'table';

export interface DictionaryRecord {
  readonly id: string;
  readonly name: string;
  readonly lang: string;
  readonly kind: DictionaryKind;
  readonly format: DictionaryFormat;
  readonly source: string;
  readonly count: number;
  readonly enabled: boolean;
  readonly added: number;
}

export type DictionaryPayload =
  // `compiled` is the engine's ready form (see hunspell/compiled), so loading skips the texts.
  | { readonly aff: string; readonly dic: string; readonly compiled?: CompiledDictionary }
  | { readonly words: readonly string[] }
  | { readonly entries: string };

/** Where an import keeps what it creates (the host's `dict_write` and the settings store). */
export interface DictionaryStore {
  writePayload(id: string, contents: string): Promise<void>;
  appendRecord(record: DictionaryRecord): Promise<void>;
  /** Forgets any loaded copy of the record. */
  clearCache?(id: string): void;
}

/** A new record id: "d", the time in base 36, then six random base-36 characters. */
export function newDictionaryId(now: number, random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 6; i++) tail += Math.floor(random() * 36).toString(36);
  return `d${now.toString(36)}${tail}`;
}
