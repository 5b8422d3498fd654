// The envelope is checked against Node's own crypto module, an implementation independent
// of the Web Cryptography interface that the module uses.

import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import {
  BrokenEnvelope,
  changePassword,
  checkEnvelope,
  createEnvelope,
  envelopeHint,
  generateRecoveryCode,
  envelopeIterations as envelopeIterationsWritten,
  isEncrypted,
  maxEnvelopeIterations,
  normalizeRecovery,
  openEnvelope,
  resetRecovery,
  sealWithState,
  verifyPassword,
  WrongSecret,
  type Envelope,
  type WrappedKey,
} from './envelope';

const plain = JSON.stringify({ format: 'velmar', meta: { title: 'Città «prova» 🙂' }, chapters: [] });

function nodeOpen(key: Buffer, iv: string, data: string): Buffer {
  const bytes = Buffer.from(data, 'base64');
  const decipher = createDecipheriv('aes-256-gcm', key, Buffer.from(iv, 'base64'));
  decipher.setAuthTag(bytes.subarray(bytes.length - 16));
  return Buffer.concat([decipher.update(bytes.subarray(0, bytes.length - 16)), decipher.final()]);
}

function nodeSeal(key: Buffer, data: Buffer): { iv: string; data: string } {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', key, iv);
  const body = Buffer.concat([cipher.update(data), cipher.final(), cipher.getAuthTag()]);
  return { iv: iv.toString('base64'), data: body.toString('base64') };
}

function nodeKek(secret: string, salt: string, iter: number): Buffer {
  return pbkdf2Sync(Buffer.from(secret.normalize('NFKC'), 'utf8'), Buffer.from(salt, 'base64'), iter, 32, 'sha256');
}

function nodeUnwrap(wrapped: WrappedKey, secret: string, iter: number): Buffer {
  return nodeOpen(nodeKek(secret, wrapped.salt, iter), wrapped.iv, wrapped.wrap);
}

function nodeWrap(key: Buffer, secret: string, iter: number): WrappedKey {
  const salt = randomBytes(16);
  const { iv, data } = nodeSeal(nodeKek(secret, salt.toString('base64'), iter), key);
  return { salt: salt.toString('base64'), iv, wrap: data };
}

describe('recovery codes', () => {
  it('are 32 letters-first Crockford symbols in groups of five', () => {
    const code = generateRecoveryCode();
    expect(code).toMatch(/^([A-HJKMNP-TV-Z0-9]{5}-){6}[A-HJKMNP-TV-Z0-9]{2}$/);
    expect(generateRecoveryCode()).not.toBe(code);
  });

  it.each([
    ['abcde-fghjk', 'ABCDEFGHJK'],
    ['  abcde fghjk ', 'ABCDEFGHJK'],
    ['OIL-U', '011V'],
    ['o.i.l.u', '011V'],
    ['àb–c', 'BC'],
  ])('%j normalises to %j', (typed, expected) => {
    expect(normalizeRecovery(typed)).toBe(expected);
  });
});

describe('envelope', () => {
  it('writes the version-1 AES-GCM envelope fields in order, and opens with Node crypto by password and by recovery code', async () => {
    const code = generateRecoveryCode();
    const { envelope } = await createEnvelope(plain, 'ﬁnestra segreta', code, '  la solita  ');
    expect(Object.keys(envelope)).toEqual(['velmar', 'v', 'cipher', 'kdf', 'iter', 'doc', 'pw', 'rk', 'hint']);
    expect(envelope).toMatchObject({
      velmar: 'encrypted',
      v: 1,
      cipher: 'AES-GCM-256',
      kdf: 'PBKDF2-SHA256',
      iter: 310000,
      hint: 'la solita',
    });
    expect(Buffer.from(envelope.doc.iv, 'base64')).toHaveLength(12);
    expect(Buffer.from(envelope.pw.salt, 'base64')).toHaveLength(16);
    // NFKC: the ligature ﬁ is the same secret as "fi".
    const byPassword = nodeUnwrap(envelope.pw, 'finestra segreta', 310000);
    const byCode = nodeUnwrap(envelope.rk, normalizeRecovery(code), 310000);
    expect(byPassword).toHaveLength(32);
    expect(byCode.equals(byPassword)).toBe(true);
    expect(nodeOpen(byPassword, envelope.doc.iv, envelope.doc.data).toString('utf8')).toBe(plain);
  });

  it('opens an envelope made by Node crypto', async () => {
    const key = randomBytes(32);
    const code = 'ABCDE-FGHJK-MNPQR-STVWX-YZ012-34567-89';
    const envelope: Envelope = {
      velmar: 'encrypted',
      v: 1,
      cipher: 'AES-GCM-256',
      kdf: 'PBKDF2-SHA256',
      iter: 1000,
      doc: nodeSeal(key, Buffer.from(plain, 'utf8')),
      pw: nodeWrap(key, ' spazio ', 1000),
      rk: nodeWrap(key, normalizeRecovery(code), 1000),
    };
    const text = JSON.stringify(envelope);
    expect((await openEnvelope(text, ' spazio ', 'password')).plain).toBe(plain);
    expect((await openEnvelope(text, 'abcde fghjk mnpqr stuwx yzOl2 34567 89', 'recovery')).plain).toBe(plain);
    await expect(openEnvelope(text, 'spazio', 'password')).rejects.toThrow('Password non corretta.');
    await expect(openEnvelope(text, 'ABCDE', 'recovery')).rejects.toThrow('Codice di recupero non corretto.');
    expect(envelopeHint(text)).toBeUndefined();
  });

  it('seals with a fresh nonce and the same wrapped keys', async () => {
    const { state } = await createEnvelope(plain, 'password1', generateRecoveryCode());
    const first = JSON.parse(await sealWithState(plain, state)) as Envelope;
    const second = JSON.parse(await sealWithState(plain, state)) as Envelope;
    expect(first.doc.iv).not.toBe(second.doc.iv);
    expect(first.pw).toEqual(second.pw);
    expect(first.rk).toEqual(second.rk);
    expect(first).not.toHaveProperty('hint');
    expect((await openEnvelope(JSON.stringify(second), 'password1', 'password')).plain).toBe(plain);
  });

  it('changes the password and the recovery code over the same content key', async () => {
    const oldCode = generateRecoveryCode();
    const { state } = await createEnvelope(plain, 'vecchia-password', oldCode);
    const changed = await changePassword(state, 'nuova-password');
    expect(await verifyPassword(changed, 'nuova-password')).toBe(true);
    expect(await verifyPassword(changed, 'vecchia-password')).toBe(false);
    const { code, state: renewed } = await resetRecovery(changed);
    const text = await sealWithState(plain, renewed);
    await expect(openEnvelope(text, oldCode, 'recovery')).rejects.toBeInstanceOf(WrongSecret);
    expect((await openEnvelope(text, code.toLowerCase(), 'recovery')).plain).toBe(plain);
    expect((await openEnvelope(text, 'nuova-password', 'password')).plain).toBe(plain);
  });

  it('tells a damaged content apart from a wrong secret', async () => {
    const { envelope } = await createEnvelope(plain, 'password1', generateRecoveryCode());
    const bytes = Buffer.from(envelope.doc.data, 'base64');
    bytes[0] ^= 1;
    const damaged = JSON.stringify({ ...envelope, doc: { ...envelope.doc, data: bytes.toString('base64') } });
    await expect(openEnvelope(damaged, 'password1', 'password')).rejects.toBeInstanceOf(BrokenEnvelope);
  });

  it.each([
    ['an envelope', '{"velmar":"encrypted","v":1}', true],
    ['white space before the brace', ' {"velmar":"encrypted"}', false],
    ['another velmar value', '{"velmar":"plain"}', false],
    ['a plain thesis', '{"format":"velmar","chapters":[]}', false],
    ['not JSON', '{"velmar":"encrypted"', false],
    ['a byte-order mark before the brace', '\uFEFF{"velmar":"encrypted"}', true],
  ])('isEncrypted of %s is %s', (_name, text, expected) => {
    expect(isEncrypted(text)).toBe(expected);
  });
});

describe('envelopes from elsewhere', () => {
  const key = randomBytes(32);
  const code = 'ABCDE-FGHJK-MNPQR-STVWX-YZ012-34567-89';
  const made = (fields: Partial<Record<keyof Envelope, unknown>> = {}): string =>
    JSON.stringify({
      velmar: 'encrypted',
      v: 1,
      cipher: 'AES-GCM-256',
      kdf: 'PBKDF2-SHA256',
      iter: 1000,
      doc: nodeSeal(key, Buffer.from(plain, 'utf8')),
      pw: nodeWrap(key, 'password1', 1000),
      rk: nodeWrap(key, normalizeRecovery(code), 1000),
      ...fields,
    });

  // Refused before any key is derived: 2^31-1 iterations would otherwise run for minutes.
  it.each<[string, Partial<Record<keyof Envelope, unknown>>]>([
    ['another version', { v: 2 }],
    ['the version as text', { v: '1' }],
    ['no version', { v: undefined }],
    ['another cipher', { cipher: 'AES-CBC-256' }],
    ['another key derivation', { kdf: 'scrypt' }],
    ['an iteration count far beyond the cap', { iter: 2 ** 31 - 1 }],
    ['one iteration past the cap', { iter: maxEnvelopeIterations + 1 }],
    ['no iterations', { iter: 0 }],
    ['a fractional iteration count', { iter: 1000.5 }],
  ])('refuses %s with the file error', async (_name, fields) => {
    const text = made(fields);
    expect(() => checkEnvelope(text)).toThrow(BrokenEnvelope);
    await expect(openEnvelope(text, 'password1', 'password')).rejects.toThrow('Il file non è una tesi Velmar valida.');
  });

  it('accepts the count the program writes and any count up to the cap', () => {
    expect(() => checkEnvelope(made({ iter: envelopeIterationsWritten }))).not.toThrow();
    expect(() => checkEnvelope(made({ iter: maxEnvelopeIterations }))).not.toThrow();
  });

  it.each([
    ['a recovery code of separators only', '- - -', 'recovery', 'Codice di recupero non corretto.'],
    ['a recovery code of symbols outside the code', '«àè»', 'recovery', 'Codice di recupero non corretto.'],
    ['an empty password', '', 'password', 'Password non corretta.'],
  ] as const)('treats %s as a wrong secret', async (_name, secret, mode, message) => {
    const failure = openEnvelope(made(), secret, mode);
    await expect(failure).rejects.toBeInstanceOf(WrongSecret);
    await expect(failure).rejects.toThrow(message);
  });

  it('opens an envelope after a byte-order mark', async () => {
    expect((await openEnvelope(`\uFEFF${made()}`, code.toLowerCase(), 'recovery')).plain).toBe(plain);
  });
});
