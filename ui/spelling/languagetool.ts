// Checking a text on a LanguageTool server (`/v2/check`), paced across the whole application,
// and the mapping of its matches to problems.

import { serviceRequest } from '../services/services';
import { getSettings } from '../storage/settingsStore';
import type { Problem } from './dictionaries/check';
import { knownWords, loadDictionaries } from './dictionaries/library';

export const DEFAULT_LT_SERVER = 'https://api.languagetool.org';
export const LT_PACING_MS = 3200;

const FULL_CODES: Record<string, string> = { 'en-gb': 'en-GB', 'pt-br': 'pt-BR', 'de-ch': 'de-CH' };
const BASE_CODES: Record<string, string> = {
  en: 'en-US',
  de: 'de-DE',
  pt: 'pt-PT',
  zh: 'zh-CN',
  ca: 'ca-ES',
  nl: 'nl',
  fr: 'fr',
  it: 'it',
  es: 'es',
  ru: 'ru-RU',
  ja: 'ja-JP',
  ar: 'ar',
  uk: 'uk-UA',
  pl: 'pl-PL',
  sv: 'sv',
  da: 'da-DK',
  el: 'el-GR',
  ro: 'ro-RO',
  sk: 'sk-SK',
  sl: 'sl-SI',
  gl: 'gl-ES',
  fa: 'fa',
  ta: 'ta-IN',
  nb: 'nb',
  no: 'no',
  be: 'be-BY',
  br: 'br-FR',
  eo: 'eo',
  ga: 'ga-IE',
  km: 'km-KH',
  tl: 'tl-PH',
  ast: 'ast-ES',
};

/** The LanguageTool code of a language, or null when the service does not check it. */
export function languageToolCode(language: string): string | null {
  const lower = language.toLowerCase().replaceAll('_', '-');
  return FULL_CODES[lower] ?? BASE_CODES[lower.split('-')[0]] ?? null;
}

/**
 * Keeps requests at least `interval` apart: each request reserves the next free start time
 * and waits for it, so overlapping callers queue instead of starting together.
 */
export class Pacer {
  private next = 0;

  constructor(
    readonly interval: number,
    private readonly now: () => number = () => Date.now(),
    private readonly sleep: (ms: number) => Promise<void> = (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  ) {}

  async wait(): Promise<void> {
    const now = this.now();
    const start = Math.max(now, this.next);
    this.next = start + this.interval;
    if (start > now) await this.sleep(start - now);
  }
}

let pacer = new Pacer(LT_PACING_MS);

/** Replaces the application-wide pacing (tests). */
export function setLanguageToolPacer(replacement: Pacer): void {
  pacer = replacement;
}

export class LanguageToolError extends Error {
  constructor(
    readonly status: number | null,
    message: string,
  ) {
    super(message);
    this.name = 'LanguageToolError';
  }
}

interface Match {
  offset?: unknown;
  length?: unknown;
  message?: unknown;
  shortMessage?: unknown;
  replacements?: Array<{ value?: unknown }>;
  rule?: { id?: unknown; issueType?: unknown; category?: { id?: unknown } };
}

const STYLE_CATEGORIES = new Set(['STYLE', 'REDUNDANCY', 'REPETITIONS_STYLE']);

function kindOf(match: Match): Problem['kind'] {
  const issue = match.rule?.issueType;
  if (issue === 'misspelling') return 'spelling';
  if (issue === 'style' || issue === 'locale-violation' || STYLE_CATEGORIES.has(String(match.rule?.category?.id))) return 'style';
  return 'grammar';
}

/** The problems of one LanguageTool reply (`matches`), with sound offsets only. */
export function problemsFromReply(reply: unknown, textLength: number): Problem[] {
  const matches = (reply as { matches?: unknown })?.matches;
  if (!Array.isArray(matches)) throw new LanguageToolError(null, 'LanguageTool: risposta non valida');
  const out: Problem[] = [];
  for (const match of matches as Match[]) {
    const offset = Number(match.offset);
    const length = Number(match.length);
    if (!Number.isInteger(offset) || !Number.isInteger(length) || offset < 0 || length < 0 || offset + length > textLength) continue;
    out.push({
      offset,
      length,
      message: typeof match.message === 'string' ? match.message : '',
      short: typeof match.shortMessage === 'string' ? match.shortMessage : '',
      replacements: (Array.isArray(match.replacements) ? match.replacements : [])
        .slice(0, 6)
        .map((r) => (typeof r?.value === 'string' ? r.value : ''))
        .filter((value, i, all) => all.indexOf(value) === i),
      kind: kindOf(match),
      ruleId: typeof match.rule?.id === 'string' ? match.rule.id : '',
    });
  }
  return out;
}

function serverAddress(configured: string): string {
  const server = configured.trim() || DEFAULT_LT_SERVER;
  return server.endsWith('/') ? server.slice(0, -1) : server;
}

/** The problems of a text found by the configured LanguageTool server. */
export async function languageToolCheck(text: string, language: string): Promise<Problem[]> {
  const code = languageToolCode(language);
  if (code === null || text.trim() === '') return [];
  await pacer.wait();

  const settings = getSettings();
  const form = new URLSearchParams({ text, language: code, level: 'picky' });
  const user = (settings.ltUser ?? '').trim();
  const key = (settings.ltKey ?? '').trim();
  if (user !== '' && key !== '') {
    form.set('username', user);
    form.set('apiKey', key);
  }
  const reply = await serviceRequest(
    'POST',
    `${serverAddress(settings.ltServer ?? '')}/v2/check`,
    { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
    form.toString(),
  );
  if (reply.status < 200 || reply.status > 299) throw new LanguageToolError(reply.status, `LanguageTool ${reply.status}`);
  let parsed: unknown;
  try {
    parsed = JSON.parse(reply.body);
  } catch {
    throw new LanguageToolError(reply.status, 'LanguageTool: risposta non valida');
  }
  const problems = problemsFromReply(parsed, text.length);

  // Words the user or the user's dictionaries know are not misspelt.
  if (!problems.some((p) => p.kind === 'spelling')) return problems;
  await loadDictionaries(language, 'spelling');
  const personal = new Set((settings.personalWords ?? []).map((w) => w.toLowerCase()));
  const flagged = problems.filter((p) => p.kind === 'spelling').map((p) => text.slice(p.offset, p.offset + p.length));
  // Without the speller worker LanguageTool's verdicts stand.
  const known = await knownWords(flagged, language).catch(() => flagged.map(() => false));
  const accepted = new Set(flagged.filter((word, i) => known[i] || personal.has(word.toLowerCase())));
  return problems.filter((p) => p.kind !== 'spelling' || !accepted.has(text.slice(p.offset, p.offset + p.length)));
}
