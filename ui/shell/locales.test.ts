// @vitest-environment jsdom
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { act, renderHook } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { dateLocale, installTranslations, t } from '../text/i18n';
import { interfaceLanguages } from '../text/languages';
import { currentLanguage, initLanguage, setLanguage, useInterfaceLanguage, useT } from './languageStore';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const extractor = join(repo, 'tools/i18n-keys.mjs');

interface TableReport {
  missing: string[];
  unused: string[];
  placeholders: { key: string; value: string }[];
  empty: string[];
}
interface Extract {
  keys: Record<string, string[]>;
  dynamic: { place: string; call: string; texts: string[]; complete: boolean }[];
  tables: Record<string, TableReport>;
}

function runExtractor(...args: string[]): string {
  return execFileSync(process.execPath, [extractor, ...args], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
}

const table = (id: string): Record<string, string> => JSON.parse(readFileSync(join(repo, 'ui/text/locales', `${id}.json`), 'utf8'));

describe('the text extractor on a small project', () => {
  let root: string;
  const write = (path: string, text: string) => {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  };

  beforeAll(() => {
    root = mkdtempSync(join(tmpdir(), 'velmar-i18n-'));
    write(
      'tsconfig.json',
      JSON.stringify({
        compilerOptions: { strict: true, types: [], module: 'ESNext', moduleResolution: 'Bundler', noEmit: true },
        include: ['ui'],
      }),
    );
    write(
      'ui/text/i18n.ts',
      `export function t(text: string, values?: Record<string, string>): string { return values ? text : text; }
export function markText<T extends string>(text: T): T { return text; }
export function tp(forms: string, n: number): string { return n === 1 ? forms : forms; }\n`,
    );
    write('ui/shell/languageStore.ts', `import { t } from '../text/i18n';\nexport function useT() { return t; }\n`);
    write('ui/editor/t.ts', `export { t } from '../text/i18n';\n`);
    write(
      'ui/labels.ts',
      `export const labels = ['Uno', 'Due'];\nexport function notice(days: number) { return days > 1 ? { text: '{n} giorni' } : { text: 'Oggi' }; }\n`,
    );
    write(
      'ui/a.ts',
      `import { t, markText, tp } from './text/i18n';
import { t as tr } from './editor/t';
import { useT } from './shell/languageStore';
import * as i18n from './text/i18n';
import { labels, notice } from './labels';
const kinds = { a: 'Primo', b: 'Secondo' };
const marked = [markText('Marcato')];
export function view(kind: 'a' | 'b', name: string, ok: boolean, days: number) {
  const tt = useT();
  return [
    t('Ciao {name}', { name }), tr('Dall’editor'), tt(ok ? 'Sì' : 'No'), i18n.t(\`Modello\`),
    t(kinds[kind]), labels.map((l) => t(l)), t(notice(days).text), t(name), marked,
    tp('{n} giorno|{n} giorni', days), tp('{n} ora|{n} ore', days), tp('{n} mese|{n} mesi', days),
  ];
}\n`,
    );
    write(
      'ui/b.ts',
      `function markText(s: string) { return s; }\nfunction t(s: string) { return s; }\nexport const x = [markText('Non una chiave'), t('Neanche questa')];\n`,
    );
    write(
      'ui/errors.ts',
      `const notes = { gone: 'File sparito' };
export class AppError extends Error { constructor(readonly code: string, message: string) { super(message); } }
export class WrongKey extends Error { constructor(mode: boolean) { super(mode ? 'Chiave errata' : 'Codice errato'); } }
class Child extends AppError {}
class Shape { constructor(readonly kind: string, message: string) { void message; } }
export const made = [new AppError('code-only', notes.gone), new Child('child-code', 'Dal figlio'), new Shape('forma', 'Non un errore')];
export function fail(detail: string): never { throw new AppError('grave', \`Errore: \${detail}\`); }\n`,
    );
    write('ui/a.test.ts', `import { t } from './text/i18n';\nt('Solo nei test');\n`);
    write(
      'ui/text/locales/en.json',
      JSON.stringify({
        'Ciao {name}': 'Hello {name}',
        Primo: 'First',
        Vecchio: 'Old',
        Sì: 'Yes {x}',
        No: '',
        '{n} giorno|{n} giorni': '{n} day|{n} days',
        '{n} ora|{n} ore': { one: 'an hour', other: 'hours' },
        '{n} mese|{n} mesi': { one: '{n} month', lots: '{n} months', other: '{n} months' },
      }),
    );
    write(
      'ui/text/locales/ru.json',
      JSON.stringify({
        '{n} giorno|{n} giorni': { one: '{n} день', few: '{n} дня', many: '{n} дней', other: '{n} дня' },
        '{n} ora|{n} ore': { one: 'час', few: '{n} часа', many: '{n} часов {m}', other: '{n} часа' },
        '{n} mese|{n} mesi': '{n} месяц',
      }),
    );
  });
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  it('finds literal, followed and re-exported texts, and nothing from tests or local look-alikes', () => {
    const result: Extract = JSON.parse(runExtractor('--root', root, '--json'));
    expect(Object.keys(result.keys).sort()).toEqual(
      [
        'Ciao {name}',
        'Dall’editor',
        'Due',
        'Marcato',
        'Modello',
        'No',
        'Oggi',
        'Primo',
        'Secondo',
        'Sì',
        'Uno',
        '{n} giorni',
        '{n} giorno|{n} giorni',
        '{n} ora|{n} ore',
        '{n} mese|{n} mesi',
        'File sparito',
        'Chiave errata',
        'Codice errato',
        'Dal figlio',
      ].sort(),
    );
    expect(result.keys['Primo'][0]).toMatch(/^ui\/a\.ts:\d+ \(via kinds\[kind\]\)$/);
  });

  it('lists calls whose text is not written in place, and says which it could not follow', () => {
    const result: Extract = JSON.parse(runExtractor('--root', root, '--json'));
    const byCall = Object.fromEntries(result.dynamic.map((d) => [d.call, d.complete]));
    expect(byCall).toEqual({ 't(kinds[kind])': true, 't(l)': true, 't(notice(days).text)': true, 't(name)': false });
  });

  it('reports a table’s missing, unused, empty and placeholder-breaking entries', () => {
    const result: Extract = JSON.parse(runExtractor('--root', root, '--json'));
    const en = result.tables.en;
    expect(en.missing.sort()).toEqual(
      [
        'Dall’editor',
        'Due',
        'Marcato',
        'Modello',
        'Oggi',
        'Secondo',
        'Uno',
        '{n} giorni',
        'File sparito',
        'Chiave errata',
        'Codice errato',
        'Dal figlio',
      ].sort(),
    );
    expect(en.unused).toEqual(['Vecchio']);
    expect(en.empty).toEqual(['No', '{n} mese|{n} mesi']);
    expect(en.placeholders.map((p) => p.key)).toEqual(['Sì', '{n} ora|{n} ore']);
  });

  it('checks each form of a count: the last fills every placeholder, none brings its own', () => {
    const result: Extract = JSON.parse(runExtractor('--root', root, '--json'));
    const ru = result.tables.ru;
    expect(ru.empty).toEqual([]);
    expect(ru.placeholders).toEqual([{ key: '{n} ora|{n} ore', value: expect.any(Object), expected: ['n'], found: ['m', 'n'] }]);
  });

  it('prints the missing keys as JSON for one language, and fails --check', () => {
    expect(JSON.parse(runExtractor('--root', root, '--missing', 'en'))).toContain('Secondo');
    expect(JSON.parse(runExtractor('--root', root, '--missing', 'en', '--template'))).toMatchObject({ Secondo: '' });
    // A language without a table lacks every key.
    expect(JSON.parse(runExtractor('--root', root, '--missing', 'fr'))).toHaveLength(19);
    const check = spawnSync(process.execPath, [extractor, '--root', root, '--check'], { encoding: 'utf8' });
    expect(check.status).toBe(1);
    expect(check.stdout).toContain('en placeholders differ: "Sì"');
  });
});

describe('the translation tables', () => {
  let result: Extract;
  beforeAll(() => {
    result = JSON.parse(runExtractor('--json'));
  });

  const translated = interfaceLanguages.filter((l) => l.id !== 'it').map((l) => l.id);

  it('cover the interface texts found in the code', () => {
    expect(Object.keys(result.keys).length).toBeGreaterThan(0);
    expect(Object.keys(result.tables).sort()).toEqual([...translated].sort());
  });

  it.each(translated)('%s has every key, no empty entry and the same placeholders', (id) => {
    const report = result.tables[id];
    expect(report.missing, `missing in ${id}.json: run node tools/i18n-keys.mjs --missing ${id}`).toEqual([]);
    expect(report.empty).toEqual([]);
    expect(report.placeholders).toEqual([]);
    // Unused entries do no harm (they may belong to texts the extractor cannot follow).
    if (report.unused.length > 0) console.warn(`${id}.json: ${report.unused.length} entries not found in the code`, report.unused);
  });
});

describe('t and the interface language', () => {
  const root = () => document.documentElement;

  beforeEach(async () => {
    await setLanguage('it');
    localStorage.clear();
  });
  afterEach(() => vi.restoreAllMocks());

  it('in Italian answers the key and fills the placeholders it has values for', () => {
    expect(t('{n} giorno alla consegna|{n} giorni alla consegna', { n: 3 })).toBe('3 giorni alla consegna');
    expect(t('{n} giorno alla consegna|{n} giorni alla consegna', { n: 1 })).toBe('1 giorno alla consegna');
    expect(t('{n} giorno alla consegna|{n} giorni alla consegna')).toBe('{n} giorni alla consegna');
    expect(t('Da {from} a {to}', { from: 'A' })).toBe('Da A a {to}');
    expect(dateLocale()).toBe('it-IT');
  });

  it('in English uses the table, with placeholders filled, and falls back to Italian', async () => {
    await setLanguage('en');
    const en = table('en');
    const days = '{n} giorno alla consegna|{n} giorni alla consegna';
    const [one, other] = en[days].split('|');
    expect(other).toContain('{n}');
    expect(t(days, { n: 3 })).toBe(other.replace('{n}', '3'));
    expect(t(days, { n: 1 })).toBe(one.replace('{n}', '1'));
    expect(t(days)).toBe(other);
    expect(t('Un testo che nessuna tabella conosce {x}', { x: 1 })).toBe('Un testo che nessuna tabella conosce 1');
    expect(dateLocale()).toBe('en-GB');
  });

  it('shows the Italian text for an empty entry and reads only the table’s own keys', () => {
    installTranslations({ Salva: '', Apri: 'Open' }, 'en-GB');
    expect(t('Salva')).toBe('Salva');
    expect(t('Apri')).toBe('Open');
    expect(t('toString')).toBe('toString');
    expect(t('constructor')).toBe('constructor');
  });

  it.each([
    ['ar', 'rtl', 'ar'],
    ['de', 'ltr', 'de-DE'],
    ['ja', 'ltr', 'ja-JP'],
  ])('choosing %s sets lang, dir %s, the stored choice, the date locale and a new version', async (id, dir, locale) => {
    const before = useInterfaceLanguage.getState().version;
    await setLanguage(id);
    expect(currentLanguage()).toBe(id);
    expect(root().lang).toBe(id);
    expect(root().dir).toBe(dir);
    expect(localStorage.getItem('velmar.uiLang')).toBe(id);
    expect(dateLocale()).toBe(locale);
    expect(useInterfaceLanguage.getState().version).toBe(before + 1);
  });

  it('leaves right to left when switching from Arabic to another language', async () => {
    await setLanguage('ar');
    expect(root().dir).toBe('rtl');
    await useInterfaceLanguage.getState().setLanguage('ru');
    expect(root().dir).toBe('ltr');
    expect(t('Salva')).toBe(table('ru')['Salva']);
  });

  it('ignores an id that is not an interface language', async () => {
    await setLanguage('de');
    const version = useInterfaceLanguage.getState().version;
    await setLanguage('fr');
    expect(currentLanguage()).toBe('de');
    expect(useInterfaceLanguage.getState().version).toBe(version);
    expect(localStorage.getItem('velmar.uiLang')).toBe('de');
  });

  it('ends in the language chosen last even when an earlier table arrives later', async () => {
    const first = setLanguage('zh');
    const second = setLanguage('it');
    await Promise.all([first, second]);
    expect(currentLanguage()).toBe('it');
    expect(root().lang).toBe('it');
    expect(dateLocale()).toBe('it-IT');
  });

  it.each([
    [null, 'pt-BR', 'it'],
    [null, 'de-AT', 'de'],
    [null, 'ar-EG', 'ar'],
    [null, '', 'it'],
    ['xx', 'es-MX', 'es'],
    ['ja', 'de-DE', 'ja'],
  ])('starts with stored %s and system %s in %s', async (stored, system, expected) => {
    if (stored) localStorage.setItem('velmar.uiLang', stored);
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(system);
    await initLanguage();
    expect(currentLanguage()).toBe(expected);
    expect(root().lang).toBe(expected);
  });

  it('re-renders a component using useT when the language changes', async () => {
    let renders = 0;
    const { result } = renderHook(() => {
      renders++;
      return useT()('Salva');
    });
    expect(result.current).toBe('Salva');
    const before = renders;
    await act(() => setLanguage('es'));
    expect(renders).toBeGreaterThan(before);
    expect(result.current).toBe(table('es')['Salva']);
  });
});
