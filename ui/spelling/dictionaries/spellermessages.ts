// The messages between the page and the speller worker: each request carries an id, and its
// answer the same id with either the value or the error's message.

import type { Problem } from './check';

export type SpellerFormat = 'hunspell' | 'wordlist' | 'json';

/** A dictionary loaded in the worker, as the page refers to it. */
export interface SpellerHandle {
  readonly id: string;
  readonly name: string;
  readonly format: SpellerFormat;
}

/** A dictionary's texts made ready to store: its entry count and the payload with the compiled form. */
export interface CompiledPayload {
  readonly count: number;
  readonly payload: string;
}

/** What a load answers: the entry count, and a new payload to store (the compiled form), if any. */
export interface Loaded {
  readonly count: number;
  readonly store: string | null;
}

export type SpellerRequest =
  /** A stored payload of the user's: compiled form, affix and word texts, or a word list. */
  | { readonly type: 'load'; readonly dictionary: SpellerHandle; readonly payload: string }
  /** A system dictionary's files as Base64, with the copy stored after its last load. */
  | {
      readonly type: 'system';
      readonly dictionary: SpellerHandle;
      readonly aff: string;
      readonly dic: string;
      readonly stored: string | null;
    }
  | {
      readonly type: 'check';
      readonly text: string;
      readonly language: string;
      readonly dictionaries: readonly string[];
      readonly personalWords: readonly string[];
    }
  /** For each word, whether one of the dictionaries knows it. */
  | { readonly type: 'known'; readonly dictionaries: readonly string[]; readonly words: readonly string[] }
  /** Compiles an imported dictionary's decoded texts, loading nothing. */
  | { readonly type: 'compile'; readonly aff: string; readonly dic: string }
  /** Forgets a dictionary. */
  | { readonly type: 'drop'; readonly id: string };

export interface SpellerAnswers {
  load: Loaded;
  system: Loaded;
  check: Problem[];
  known: boolean[];
  compile: CompiledPayload;
  drop: null;
}

export interface RequestMessage {
  readonly id: number;
  readonly request: SpellerRequest;
}

export type ReplyMessage =
  | { readonly id: number; readonly ok: true; readonly value: unknown }
  | { readonly id: number; readonly ok: false; readonly message: string };
