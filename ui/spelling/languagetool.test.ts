import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { HttpHost } from '../services/testing/httpHost';
import { json, startLoopback, text, type Loopback, type Route } from '../services/testing/loopback';
import { defaultSettings, useSettings, type Settings } from '../storage/settingsStore';
import { clearDictionaryCache } from './dictionaries/library';
import { LT_PACING_MS, Pacer, languageToolCheck, languageToolCode, setLanguageToolPacer } from './languagetool';
import { setSpellerPort } from './dictionaries/spellerclient';
import { inProcessPort } from './dictionaries/spellerpage';

// The speller worker runs on the page here: tests have no Worker.
beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));

/** A match as LanguageTool's `/v2/check` writes it. */
function match(
  offset: number,
  length: number,
  rule: { id: string; issueType: string; category: string },
  replacements: string[],
  shortMessage = '',
) {
  return {
    message: `Messaggio di ${rule.id}`,
    shortMessage,
    replacements: replacements.map((value) => ({ value })),
    offset,
    length,
    context: { text: '…', offset: 0, length },
    sentence: '…',
    type: { typeName: rule.issueType === 'misspelling' ? 'UnknownWord' : 'Other' },
    rule: {
      id: rule.id,
      description: 'Regola',
      issueType: rule.issueType,
      category: { id: rule.category, name: 'Categoria' },
      isPremium: false,
    },
    ignoreForIncompleteSentence: false,
    contextForSureMatch: 0,
  };
}

function reply(matches: unknown[]) {
  return {
    software: { name: 'LanguageTool', version: '6.5', buildDate: '2024-09-25', apiVersion: 1, premium: false, status: '' },
    warnings: { incompleteResults: false },
    language: { name: 'Italian', code: 'it', detectedLanguage: { name: 'Italian', code: 'it', confidence: 0.99 } },
    matches,
  };
}

const SPELLING = { id: 'MORFOLOGIK_RULE_IT_IT', issueType: 'misspelling', category: 'TYPOS' };

/** The proxy commands of the host, plus its dictionary store over a map. */
class Host extends HttpHost {
  readonly payloads = new Map<string, string>();
  override async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    if (cmd === 'dict_read') return this.payloads.get(String(args.id)) ?? null;
    if (cmd === 'settings_write') return null;
    return super.invoke(cmd, args);
  }
}

let server: Loopback;
let host: Host;
let waits: number[];

beforeAll(async () => {
  server = await startLoopback();
});
afterAll(() => server.close());
beforeEach(() => {
  server.routes.clear();
  server.received.length = 0;
  host = new Host(2000);
  installTransport(host);
  clearDictionaryCache();
  waits = [];
  // A clock that stands still: every wait the pacing asks for is recorded, none is slept.
  setLanguageToolPacer(
    new Pacer(
      LT_PACING_MS,
      () => 1000,
      async (ms) => void waits.push(ms),
    ),
  );
  setSettings({});
});
afterEach(() => {
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

function setSettings(patch: Partial<Settings>) {
  useSettings.setState({ settings: { ...defaultSettings(), ltServer: `${server.url}/lt`, ...patch }, loaded: true });
}

const form = (i = 0) => Object.fromEntries(new URLSearchParams(server.received[i].body.toString('utf8')));

describe('languageToolCheck', () => {
  it('posts the form and maps the matches to problems', async () => {
    const textToCheck = 'Una csaa molto molto bella, ciò è vero.';
    server.routes.set(
      '/lt/v2/check',
      json(
        200,
        reply([
          match(4, 4, SPELLING, ['casa', 'cassa', 'cara', 'caso', 'case', 'cosa', 'casta'], 'Errore di ortografia'),
          match(9, 11, { id: 'ITALIAN_WORD_REPEAT_RULE', issueType: 'duplication', category: 'REPETITIONS_STYLE' }, ['molto']),
          match(28, 3, { id: 'STYLE_RULE', issueType: 'style', category: 'GRAMMAR' }, []),
          match(0, 3, { id: 'LOCALE', issueType: 'locale-violation', category: 'MISC' }, ['']),
          match(32, 1, { id: 'GRAMMAR_RULE', issueType: 'grammar', category: 'GRAMMAR' }, ['e']),
          match(38, 5, SPELLING, []), // beyond the text: dropped
        ]),
      ),
    );
    const problems = await languageToolCheck(textToCheck, 'it-IT');
    expect(problems.map((p) => [p.offset, p.length, p.kind, p.ruleId])).toEqual([
      [4, 4, 'spelling', 'MORFOLOGIK_RULE_IT_IT'],
      [9, 11, 'style', 'ITALIAN_WORD_REPEAT_RULE'],
      [28, 3, 'style', 'STYLE_RULE'],
      [0, 3, 'style', 'LOCALE'],
      [32, 1, 'grammar', 'GRAMMAR_RULE'],
    ]);
    expect(problems[0]).toMatchObject({
      message: 'Messaggio di MORFOLOGIK_RULE_IT_IT',
      short: 'Errore di ortografia',
      replacements: ['casa', 'cassa', 'cara', 'caso', 'case', 'cosa'],
    });
    expect(problems[3].replacements).toEqual(['']);

    const [request] = server.received;
    expect(request.method).toBe('POST');
    expect(request.headers['content-type']).toBe('application/x-www-form-urlencoded');
    expect(request.headers.accept).toBe('application/json');
    expect(form()).toEqual({ text: textToCheck, language: 'it', level: 'picky' });
  });

  it.each([
    ['user and key', { ltUser: ' anna@example.org ', ltKey: ' k3y ' }, { username: 'anna@example.org', apiKey: 'k3y' }],
    ['a user without a key', { ltUser: 'anna@example.org', ltKey: '  ' }, {}],
    ['a key without a user', { ltUser: '', ltKey: 'k3y' }, {}],
  ])('sends Premium credentials only with %s', async (_name, patch, expected) => {
    setSettings(patch);
    server.routes.set('/lt/v2/check', json(200, reply([])));
    await languageToolCheck('Testo', 'en-GB');
    expect(form()).toEqual({ text: 'Testo', language: 'en-GB', level: 'picky', ...expected });
  });

  it('trims the server address and drops one trailing slash', async () => {
    setSettings({ ltServer: `  ${server.url}/lt/  ` });
    server.routes.set('/lt/v2/check', json(200, reply([])));
    await languageToolCheck('Testo', 'de');
    expect(server.received[0].path).toBe('/lt/v2/check');
    expect(form().language).toBe('de-DE');
  });

  it.each([
    ['too many requests', text(429, 'Too many requests'), 'LanguageTool 429'],
    ['a server error', text(500, 'Internal error'), 'LanguageTool 500'],
    ['a body that is not the reply', text(200, '<html>proxy</html>', 'text/html'), 'LanguageTool: risposta non valida'],
  ])('fails on %s', async (_name, route, message) => {
    server.routes.set('/lt/v2/check', route);
    await expect(languageToolCheck('Testo', 'it')).rejects.toThrow(message);
  });

  it('waits for a slow reply, and fails with the host error when the reply never comes', async () => {
    const slow: Route = (_request, response) => {
      setTimeout(
        () => response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(reply([match(0, 4, SPELLING, ['Test'])]))),
        300,
      );
    };
    server.routes.set('/lt/v2/check', slow);
    expect(await languageToolCheck('Tset', 'it')).toHaveLength(1);
    server.routes.set('/lt/v2/check', () => {});
    await expect(languageToolCheck('Tset', 'it')).rejects.toThrow('Timeout was reached');
  });

  it('sends nothing for a blank text or a language the service does not check', async () => {
    expect(await languageToolCheck('  \n ', 'it')).toEqual([]);
    expect(await languageToolCheck('Testo', 'hu')).toEqual([]);
    expect(server.received).toHaveLength(0);
  });

  it('keeps requests 3200 ms apart across callers', async () => {
    server.routes.set('/lt/v2/check', json(200, reply([])));
    await Promise.all([languageToolCheck('Uno', 'it'), languageToolCheck('Due', 'it'), languageToolCheck('Tre', 'it')]);
    expect(waits).toEqual([3200, 6400]);
  });

  it('drops misspellings that are personal words or known to a dictionary of the language', async () => {
    host.payloads.set('dnomi', JSON.stringify({ words: ['Zorgo'] }));
    setSettings({
      personalWords: ['VELMAR'],
      customDicts: [
        {
          id: 'dnomi',
          name: 'Nomi',
          lang: 'it',
          kind: 'spelling',
          format: 'wordlist',
          source: 'nomi.txt',
          count: 1,
          enabled: true,
          added: 1,
        },
      ],
    });
    const sentence = 'Velmar e Zorgo, Blurp.';
    server.routes.set(
      '/lt/v2/check',
      json(
        200,
        reply([
          match(0, 6, SPELLING, []),
          match(9, 5, SPELLING, []),
          match(16, 5, SPELLING, []),
          match(9, 5, { id: 'G', issueType: 'grammar', category: 'GRAMMAR' }, []),
        ]),
      ),
    );
    const problems = await languageToolCheck(sentence, 'it');
    expect(problems.map((p) => `${sentence.slice(p.offset, p.offset + p.length)} ${p.kind}`)).toEqual(['Blurp spelling', 'Zorgo grammar']);
  });
});

describe('languageToolCode', () => {
  it.each([
    ['en', 'en-US'],
    ['en-GB', 'en-GB'],
    ['en_gb', 'en-GB'],
    ['pt-BR', 'pt-BR'],
    ['pt', 'pt-PT'],
    ['de-CH', 'de-CH'],
    ['de-AT', 'de-DE'],
    ['IT', 'it'],
    ['ast', 'ast-ES'],
    ['zh-TW', 'zh-CN'],
    ['hu', null],
    ['ko', null],
  ])('%s → %s', (language, code) => {
    expect(languageToolCode(language)).toBe(code);
  });
});
