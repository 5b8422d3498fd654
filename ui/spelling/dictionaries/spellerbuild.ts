// Spellers built from what the page hands over: a stored payload of the user's, or a system
// dictionary's files with the copy stored after the last load. Building may take seconds, so
// this runs in the speller worker.

import { base64ToBytes } from '../../bridge/base64';
import { isCompiled } from '../hunspell/compiled';
import { HunspellEngine, type Speller } from '../hunspell/engine';
import { affixCharset, decodeText } from './charset';
import type { CompiledPayload } from './spellermessages';
import { WordListSpeller } from './wordlist';

export interface Built {
  readonly speller: Speller;
  /** A new payload to store in place of the old one, or null. */
  readonly store: string | null;
}

/** The speller of a stored payload of the user's. */
export function buildStored(contents: string): Built {
  const payload = JSON.parse(contents) as Record<string, unknown>;
  if (isCompiled(payload.compiled)) return { speller: HunspellEngine.fromCompiled(payload.compiled), store: null };
  if (typeof payload.aff === 'string' && typeof payload.dic === 'string') {
    // Stored before the compiled form existed, or by an older engine: stored now for next time.
    const engine = HunspellEngine.fromText(payload.aff, payload.dic);
    return { speller: engine, store: JSON.stringify({ aff: payload.aff, dic: payload.dic, compiled: engine.compiled() }) };
  }
  if (Array.isArray(payload.words)) {
    const words = payload.words.filter((w): w is string => typeof w === 'string');
    return { speller: new WordListSpeller(words), store: null };
  }
  throw new Error('contenuto non riconosciuto');
}

/** The payload of an imported Hunspell pair: its texts and the compiled form, ready to store. */
export function compileTexts(aff: string, dic: string): CompiledPayload {
  const engine = HunspellEngine.fromText(aff, dic);
  return { count: engine.count, payload: JSON.stringify({ aff, dic, compiled: engine.compiled() }) };
}

/** FNV-1a of the files' bytes: tells a stored compiled form of these files from an older one. */
export function fingerprint(...parts: readonly Uint8Array[]): string {
  let hash = 0x811c9dc5;
  for (const bytes of parts) {
    for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193);
    hash = Math.imul(hash ^ 0xff, 0x01000193);
  }
  return `${(hash >>> 0).toString(16)}-${parts.map((p) => p.length).join('-')}`;
}

/**
 * The engine of a system dictionary: from the stored compiled form while the files stay the
 * same, else built from the files (and the compiled form handed back for storing).
 */
export function buildSystem(aff: Uint8Array, dic: Uint8Array, stored: string | null): Built {
  const signature = fingerprint(aff, dic);
  if (stored !== null) {
    try {
      const cached = JSON.parse(stored) as { signature?: unknown; compiled?: unknown };
      if (cached.signature === signature && isCompiled(cached.compiled)) {
        return { speller: HunspellEngine.fromCompiled(cached.compiled), store: null };
      }
    } catch {
      // An unreadable copy is rebuilt below.
    }
  }
  const charset = affixCharset(aff);
  const engine = HunspellEngine.fromText(decodeText(aff, charset), decodeText(dic, charset));
  return { speller: engine, store: JSON.stringify({ signature, compiled: engine.compiled() }) };
}

/** `buildSystem` of files that crossed as Base64. */
export function buildSystemBase64(aff: string, dic: string, stored: string | null): Built {
  return buildSystem(base64ToBytes(aff), base64ToBytes(dic), stored);
}
