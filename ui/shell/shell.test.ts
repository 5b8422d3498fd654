import { describe, expect, it } from 'vitest';
import { initialInterfaceLanguage } from '../text/languages';
import { t } from '../text/i18n';
import { daysToDeadline, deadlineNotice, goalPercent } from './progress';
import { windowTitle } from './windowTitle';

describe('window title', () => {
  it.each([
    [null, false, false, 'Velmar'],
    ['La mia tesi', false, true, 'La mia tesi — Velmar'],
    ['La mia tesi', true, true, '• La mia tesi — Velmar'],
    ['   ', true, true, '• Tesi senza titolo — Velmar'],
  ] as const)('%j dirty=%s open=%s → %s', (title, dirty, open, expected) => {
    expect(windowTitle(title, dirty, open)).toBe(expected);
  });
});

describe('sidebar foot', () => {
  const today = new Date(2026, 11, 15, 18, 30);
  it.each([
    ['2026-12-15', 0, 'Consegna oggi', true],
    ['2026-12-16', 1, '1 giorno alla consegna', true],
    ['2026-12-29', 14, '14 giorni alla consegna', true],
    ['2026-12-30', 15, '15 giorni alla consegna', false],
    ['2026-12-14', -1, 'Scadenza passata', true],
  ] as const)('deadline %s → %d days', (deadline, days, shown, near) => {
    expect(daysToDeadline(deadline, today)).toBe(days);
    const notice = deadlineNotice(days)!;
    expect(notice.near).toBe(near);
    expect(t(notice.text, notice.values)).toBe(shown);
  });

  it('has no deadline notice without a date', () => {
    expect(daysToDeadline('', today)).toBeNull();
    expect(deadlineNotice(null)).toBeNull();
  });

  it.each([
    [0, 1000, 0],
    [505, 1000, 51],
    [2500, 1000, 100],
    [10, 0, null],
    [10, null, null],
  ] as const)('%d words of %s → %s %%', (words, goal, expected) => {
    expect(goalPercent(words, goal)).toBe(expected);
  });
});

describe('interface language', () => {
  it.each([
    ['de', ['en-US'], 'de'],
    [null, ['fr-FR', 'ja-JP'], 'ja'],
    ['xx', ['pt-BR'], 'it'],
    [null, [], 'it'],
  ] as const)('stored %s, system %j → %s', (stored, system, expected) => {
    expect(initialInterfaceLanguage(stored, system)).toBe(expected);
  });
});

describe('thesis settings helpers', async () => {
  const { appendToken, decimalComma, thesisTypeChoices } = await import('./settings/options');
  it('appends placeholders with a space when the field has text', () => {
    expect(appendToken('', '{pagina}')).toBe('{pagina}');
    expect(appendToken('{pagina}', '{pagina}')).toBe('{pagina} {pagina}');
  });
  it('writes decimals with a comma', () => {
    expect(decimalComma(10.5, ' pt')).toBe('10,5 pt');
    expect(decimalComma(1.15)).toBe('1,15');
  });
  it('offers a custom thesis type once, after the list', () => {
    const types = ['A', 'B'];
    expect(thesisTypeChoices(types, 'B')).toEqual(['A', 'B']);
    expect(thesisTypeChoices(types, 'Tesi sperimentale')).toEqual(['A', 'B', 'Tesi sperimentale']);
    expect(thesisTypeChoices(types, '')).toEqual(['A', 'B']);
  });
});
