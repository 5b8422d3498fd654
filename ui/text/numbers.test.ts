import { describe, expect, it } from 'vitest';
import { formatLocaleNumber, parseLocaleNumber, readNumber } from './numbers';

describe('typed numbers', () => {
  it.each([
    ['3,5', 'it-IT', 3.5],
    ['3.5', 'it-IT', 3.5],
    [' 3,50 ', 'it-IT', 3.5],
    ['1.234,5', 'it-IT', 1234.5],
    ['25.000', 'it-IT', 25000],
    ['-2,5', 'it-IT', -2.5],
    [',5', 'it-IT', 0.5],
    ['3,5', 'de-DE', 3.5],
    ['3.5', 'en-GB', 3.5],
    ['1,234.5', 'en-GB', 1234.5],
    ['3,5', 'en-GB', null],
    ['3,5', 'ru-RU', 3.5],
    ['1\u00a0234,5', 'ru-RU', 1234.5],
    ['1 234', 'ru-RU', 1234],
    ['\u0663\u066b\u0665', 'ar', 3.5],
    ['-', 'it-IT', null],
    ['', 'it-IT', null],
    ['abc', 'it-IT', null],
    ['3,5cm', 'it-IT', null],
    ['1.2.3', 'it-IT', null],
    ['3,5,1', 'it-IT', null],
  ])('%j in %s reads as %s', (text, locale, expected) => {
    expect(parseLocaleNumber(text, locale)).toBe(expected);
  });

  it.each([
    ['3,5', { min: 1, max: 6 }, { ok: true, value: 3.5 }],
    ['6', { min: 1, max: 6 }, { ok: true, value: 6 }],
    ['35', { min: 1, max: 6 }, { ok: false, error: 'range' }],
    ['0,9', { min: 1, max: 6 }, { ok: false, error: 'range' }],
    ['-1000', { min: 0 }, { ok: false, error: 'range' }],
    ['  ', { min: 0 }, { ok: false, error: 'empty' }],
    ['-', { min: 0 }, { ok: false, error: 'invalid' }],
    ['abc', {}, { ok: false, error: 'invalid' }],
  ])('%j within %j gives %j', (text, range, expected) => {
    expect(readNumber(text, 'it-IT', range)).toEqual(expected);
  });

  it.each(['it-IT', 'en-GB', 'de-DE', 'es-ES', 'ru-RU', 'zh-CN', 'ja-JP', 'ar'])('reads back what it shows in %s', (locale) => {
    for (const value of [3.5, 1.2, 25000, 1234.5, 0]) expect(parseLocaleNumber(formatLocaleNumber(value, locale), locale)).toBe(value);
  });
});
