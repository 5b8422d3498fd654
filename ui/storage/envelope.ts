// Password protection of a thesis file. The thesis text is encrypted with AES-GCM-256 under
// a random content key; the content key is stored twice, wrapped under keys derived with
// PBKDF2-SHA256 from the password and from a recovery code. Secrets never leave this module
// except as the user's own input and the recovery code shown once.

import { base64ToBytes, bytesToBase64 } from '../bridge/base64';
import { withoutByteOrderMark } from './fileformat';

export const envelopeIterations = 310000;

/**
 * Most PBKDF2 iterations an envelope may ask for: far above what is written, yet a derivation
 * stays within seconds instead of the minutes a hostile count would take.
 */
export const maxEnvelopeIterations = 10_000_000;

export interface WrappedKey {
  salt: string;
  iv: string;
  wrap: string;
}

export interface Envelope {
  velmar: 'encrypted';
  v: 1;
  cipher: 'AES-GCM-256';
  kdf: 'PBKDF2-SHA256';
  iter: number;
  doc: { iv: string; data: string };
  pw: WrappedKey;
  rk: WrappedKey;
  hint?: string;
}

/** The open protection state of a protected thesis; held in memory only. */
export interface ProtectionState {
  readonly contentKey: CryptoKey;
  readonly pw: WrappedKey;
  readonly rk: WrappedKey;
  readonly iter: number;
  readonly hint?: string;
}

export type SecretMode = 'password' | 'recovery';

/** A password or recovery code that does not open the envelope. */
export class WrongSecret extends Error {
  readonly code = 'wrong-secret';
  constructor(readonly mode: SecretMode) {
    super(mode === 'password' ? 'Password non corretta.' : 'Codice di recupero non corretto.');
    this.name = 'WrongSecret';
  }
}

/** The webview has no Web Cryptography interface (not a secure context). */
export class CryptoUnavailable extends Error {
  readonly code = 'crypto-unavailable';
  constructor() {
    super('La cifratura non è disponibile su questo sistema.');
    this.name = 'CryptoUnavailable';
  }
}

/** An envelope whose shape is wrong or whose content does not decrypt. */
export class BrokenEnvelope extends Error {
  readonly code = 'broken-envelope';
  constructor() {
    super('Il file non è una tesi Velmar valida.');
    this.name = 'BrokenEnvelope';
  }
}

function subtle(): SubtleCrypto {
  const api = globalThis.crypto?.subtle;
  if (!api) throw new CryptoUnavailable();
  return api;
}

function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(length);
  globalThis.crypto.getRandomValues(bytes);
  return bytes;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { fatal: true });

function decode64(text: unknown): Uint8Array<ArrayBuffer> {
  if (typeof text !== 'string') throw new BrokenEnvelope();
  try {
    return new Uint8Array(base64ToBytes(text));
  } catch {
    throw new BrokenEnvelope();
  }
}

/** Key-encryption key: PBKDF2-HMAC-SHA-256 over the NFKC-normalised secret. */
async function deriveKek(secret: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<CryptoKey> {
  const api = subtle();
  const material = await api.importKey('raw', encoder.encode(secret.normalize('NFKC')), 'PBKDF2', false, ['deriveKey']);
  return api.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, material, { name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
}

async function wrapContentKey(contentKey: CryptoKey, secret: string, iterations: number): Promise<WrappedKey> {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const kek = await deriveKek(secret, salt, iterations);
  const raw = new Uint8Array(await subtle().exportKey('raw', contentKey));
  const wrap = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, kek, raw));
  raw.fill(0);
  return { salt: bytesToBase64(salt), iv: bytesToBase64(iv), wrap: bytesToBase64(wrap) };
}

async function unwrapContentKey(wrapped: WrappedKey, secret: string, iterations: number, mode: SecretMode): Promise<CryptoKey> {
  // No secret is ever empty: one that is (a code of separators only) is simply wrong.
  if (secret === '') throw new WrongSecret(mode);
  const kek = await deriveKek(secret, decode64(wrapped.salt), iterations);
  let raw: Uint8Array;
  try {
    raw = new Uint8Array(await subtle().decrypt({ name: 'AES-GCM', iv: decode64(wrapped.iv) }, kek, decode64(wrapped.wrap)));
  } catch {
    throw new WrongSecret(mode);
  }
  if (raw.length !== 32) throw new BrokenEnvelope();
  const key = await subtle().importKey('raw', raw as Uint8Array<ArrayBuffer>, { name: 'AES-GCM' }, true, ['encrypt', 'decrypt']);
  raw.fill(0);
  return key;
}

async function encryptDoc(plain: string, contentKey: CryptoKey): Promise<Envelope['doc']> {
  const iv = randomBytes(12);
  const data = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, contentKey, encoder.encode(plain)));
  return { iv: bytesToBase64(iv), data: bytesToBase64(data) };
}

function envelopeOf(doc: Envelope['doc'], state: Pick<ProtectionState, 'pw' | 'rk' | 'iter' | 'hint'>): Envelope {
  const envelope: Envelope = {
    velmar: 'encrypted',
    v: 1,
    cipher: 'AES-GCM-256',
    kdf: 'PBKDF2-SHA256',
    iter: state.iter,
    doc,
    pw: state.pw,
    rk: state.rk,
  };
  if (state.hint) envelope.hint = state.hint;
  return envelope;
}

// Crockford's Base32 symbols ordered letters first.
const recoveryAlphabet = 'ABCDEFGHJKMNPQRSTVWXYZ0123456789';

/** A new recovery code: 20 random bytes as 32 symbols in groups of five. */
export function generateRecoveryCode(): string {
  const bytes = randomBytes(20);
  let symbols = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      symbols += recoveryAlphabet[(buffer >> bits) & 31];
    }
    buffer &= (1 << bits) - 1;
  }
  return symbols.match(/.{1,5}/g)!.join('-');
}

/** A typed recovery code in canonical form: upper case, no separators, I/L→1, O→0, U→V. */
export function normalizeRecovery(code: string): string {
  return code
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '')
    .replace(/[IL]/g, '1')
    .replace(/O/g, '0')
    .replace(/U/g, 'V');
}

/** Encrypts a thesis text for the first time: a new content key wrapped under both secrets. */
export async function createEnvelope(
  plain: string,
  password: string,
  recoveryCode: string,
  hint?: string,
): Promise<{ envelope: Envelope; state: ProtectionState }> {
  const contentKey = await subtle().generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt', 'decrypt']);
  const [pw, rk, doc] = await Promise.all([
    wrapContentKey(contentKey, password, envelopeIterations),
    wrapContentKey(contentKey, normalizeRecovery(recoveryCode), envelopeIterations),
    encryptDoc(plain, contentKey),
  ]);
  const trimmedHint = hint?.trim() || undefined;
  const state: ProtectionState = { contentKey, pw, rk, iter: envelopeIterations, ...(trimmedHint ? { hint: trimmedHint } : {}) };
  return { envelope: envelopeOf(doc, state), state };
}

/** The envelope text of a thesis text under an open protection state, with a fresh nonce. */
export async function sealWithState(plain: string, state: ProtectionState): Promise<string> {
  return JSON.stringify(envelopeOf(await encryptDoc(plain, state.contentKey), state));
}

/** True when the text starts with `{`, parses as JSON and its `velmar` key is "encrypted". */
export function isEncrypted(text: string): boolean {
  if (typeof text !== 'string') return false;
  const json = withoutByteOrderMark(text);
  if (!json.startsWith('{') || json.indexOf('"velmar"') < 0) return false;
  try {
    const value = JSON.parse(json) as Record<string, unknown> | null;
    return typeof value === 'object' && value !== null && value.velmar === 'encrypted';
  } catch {
    return false;
  }
}

function readEnvelope(text: string): Envelope {
  let value: Envelope;
  try {
    value = JSON.parse(withoutByteOrderMark(text)) as Envelope;
  } catch {
    throw new BrokenEnvelope();
  }
  const wrappedOk = (key: WrappedKey | undefined) =>
    !!key && typeof key.salt === 'string' && typeof key.iv === 'string' && typeof key.wrap === 'string';
  if (
    typeof value !== 'object' ||
    value === null ||
    value.velmar !== 'encrypted' ||
    // Only the version and algorithms this module writes are opened.
    value.v !== 1 ||
    value.cipher !== 'AES-GCM-256' ||
    value.kdf !== 'PBKDF2-SHA256' ||
    !Number.isInteger(value.iter) ||
    value.iter < 1 ||
    value.iter > maxEnvelopeIterations ||
    typeof value.doc?.iv !== 'string' ||
    typeof value.doc?.data !== 'string' ||
    !wrappedOk(value.pw) ||
    !wrappedOk(value.rk)
  ) {
    throw new BrokenEnvelope();
  }
  return value;
}

/** Throws BrokenEnvelope when the text is not an envelope this module can open. */
export function checkEnvelope(text: string): void {
  readEnvelope(text);
}

/** The reminder stored in an envelope, if any. */
export function envelopeHint(text: string): string | undefined {
  try {
    const hint = readEnvelope(text).hint;
    return typeof hint === 'string' && hint !== '' ? hint : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Opens an envelope with a password or a recovery code. Throws WrongSecret when the
 * secret does not unwrap the content key, BrokenEnvelope when the content does not decrypt.
 */
export async function openEnvelope(text: string, secret: string, mode: SecretMode): Promise<{ plain: string; state: ProtectionState }> {
  const envelope = readEnvelope(text);
  const wrapped = mode === 'password' ? envelope.pw : envelope.rk;
  const typed = mode === 'password' ? secret : normalizeRecovery(secret);
  const contentKey = await unwrapContentKey(wrapped, typed, envelope.iter, mode);
  let plain: string;
  try {
    const bytes = await subtle().decrypt({ name: 'AES-GCM', iv: decode64(envelope.doc.iv) }, contentKey, decode64(envelope.doc.data));
    plain = decoder.decode(bytes);
  } catch {
    throw new BrokenEnvelope();
  }
  const hint = typeof envelope.hint === 'string' && envelope.hint !== '' ? envelope.hint : undefined;
  return { plain, state: { contentKey, pw: envelope.pw, rk: envelope.rk, iter: envelope.iter, ...(hint ? { hint } : {}) } };
}

/** True when the password opens the state's password-wrapped key. */
export async function verifyPassword(state: ProtectionState, password: string): Promise<boolean> {
  try {
    await unwrapContentKey(state.pw, password, state.iter, 'password');
    return true;
  } catch (error) {
    if (error instanceof WrongSecret) return false;
    throw error;
  }
}

/** A state whose password-wrapped key opens with the new password. */
export async function changePassword(state: ProtectionState, password: string): Promise<ProtectionState> {
  return { ...state, pw: await wrapContentKey(state.contentKey, password, state.iter) };
}

/** A new recovery code and a state whose recovery-wrapped key opens with it. */
export async function resetRecovery(state: ProtectionState): Promise<{ code: string; state: ProtectionState }> {
  const code = generateRecoveryCode();
  return { code, state: { ...state, rk: await wrapContentKey(state.contentKey, normalizeRecovery(code), state.iter) } };
}
