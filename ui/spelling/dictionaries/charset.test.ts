import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { affixCharset, decodeText, mythesCharset, normaliseCharset } from './charset';
import { HunspellEngine } from '../hunspell/engine';
import { fixture } from '../fixtures/oracle';

describe('character sets', () => {
  it.each([
    ['UTF-8', 'utf-8'],
    ['utf8', 'utf-8'],
    ['ISO8859-1', 'iso-8859-1'],
    ['ISO8859-15', 'iso-8859-15'],
    ['microsoft-cp1251', 'windows-1251'],
    ['cp1250', 'windows-1250'],
    ['TIS620', 'tis-620'],
    ['KOI8-R', 'koi8-r'],
  ])('normalises %s to %s', (name, label) => {
    expect(normaliseCharset(name)).toBe(label);
  });

  it('decodes an ISO-8859-1 dictionary by its SET line', () => {
    const aff = readFileSync(fixture('latin1.aff'));
    const dic = readFileSync(fixture('latin1.dic'));
    const charset = affixCharset(aff);
    expect(charset).toBe('iso-8859-1');
    const engine = HunspellEngine.fromText(decodeText(aff, charset), decodeText(dic, charset));
    expect(engine.check('università')).toBe(true);
    expect(engine.check('università'.normalize('NFC'))).toBe(true);
    expect(engine.check('caffè')).toBe(true);
    expect(engine.check('caffe')).toBe(false);
  });

  it.each([
    ['a UTF-8 byte-order mark', [0xef, 0xbb, 0xbf, 0x63, 0x61, 0x66, 0x66, 0xc3, 0xa8], 'utf-8', 'caffè'],
    ['a UTF-16 byte-order mark', [0xff, 0xfe, 0x63, 0x00, 0xe8, 0x00], 'utf-8', 'cè'],
    ['invalid UTF-8 (read as Windows-1252)', [0x63, 0x61, 0x66, 0x66, 0xe8, 0x80], 'utf-8', 'caffè€'],
    ['an unknown character set (read as UTF-8)', [0x63, 0xc3, 0xa8], 'x-unknown', 'cè'],
    ['Windows-1251', [0xe4, 0xee, 0xec], 'microsoft-cp1251', 'дом'],
  ])('decodes text with %s', (_name, bytes, charset, expected) => {
    expect(decodeText(new Uint8Array(bytes), charset)).toBe(expected);
  });

  it('reads the character set of a MyThes file from its first line', () => {
    expect(mythesCharset(new TextEncoder().encode('ISO8859-1\ncasa|1\n'))).toBe('iso-8859-1');
    expect(mythesCharset(new TextEncoder().encode('\ncasa|1\n'))).toBe('utf-8');
  });
});
