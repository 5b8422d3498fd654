// The speller worker's work, without the worker: the loaded dictionaries by id, and the
// answer to each request. Kept free of worker globals so that it runs in tests as it is.

import { dictionaryCheck, type LoadedSpeller } from './check';
import { buildStored, buildSystemBase64, compileTexts, type Built } from './spellerbuild';
import type { Loaded, ReplyMessage, RequestMessage, SpellerHandle, SpellerRequest } from './spellermessages';

export class SpellerHandler {
  private readonly spellers = new Map<string, LoadedSpeller>();

  /** The reply to a message: the value, or the error's message. */
  reply(message: RequestMessage): ReplyMessage {
    try {
      return { id: message.id, ok: true, value: this.answer(message.request) };
    } catch (error) {
      return { id: message.id, ok: false, message: error instanceof Error ? error.message : String(error) };
    }
  }

  answer(request: SpellerRequest): unknown {
    switch (request.type) {
      case 'load':
        return this.keep(request.dictionary, buildStored(request.payload));
      case 'system':
        return this.keep(request.dictionary, buildSystemBase64(request.aff, request.dic, request.stored));
      case 'check':
        return dictionaryCheck(request.text, request.language, {
          spellers: this.pick(request.dictionaries),
          personalWords: request.personalWords,
        });
      case 'known': {
        const spellers = this.pick(request.dictionaries);
        return request.words.map((word) => {
          const plain = word.replaceAll('’', "'");
          return spellers.some(({ speller }) => speller.check(word) || (plain !== word && speller.check(plain)));
        });
      }
      case 'compile':
        return compileTexts(request.aff, request.dic);
      case 'drop':
        this.spellers.delete(request.id);
        return null;
      default:
        throw new Error(`richiesta sconosciuta: ${String((request as { type?: unknown }).type)}`);
    }
  }

  private keep(dictionary: SpellerHandle, built: Built): Loaded {
    this.spellers.set(dictionary.id, { name: dictionary.name, format: dictionary.format, speller: built.speller });
    return { count: built.speller.count, store: built.store };
  }

  /** The loaded ones among the ids, in their order; an unknown id is left out, as a missing dictionary. */
  private pick(ids: readonly string[]): LoadedSpeller[] {
    return ids.flatMap((id) => this.spellers.get(id) ?? []);
  }
}
