// Checking a chapter: the mode for the editor language, the page-wide result cache keyed by
// language and block text, batches of blocks under 6000 characters, the fallback from
// LanguageTool to the user's dictionaries, and the decorations drawn from the cache.

import type { Node as PMNode } from '@tiptap/pm/model';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { errorText, markText } from '../text/i18n';
import { getSettings, type Settings } from '../storage/settingsStore';
import type { Problem } from './dictionaries/check';
import { dictionariesOf, dictionaryRecords, hasHunspellDictionary, loadDictionaries, loadedSpellers } from './dictionaries/library';
import type { DictionaryRecord } from './dictionaries/records';
import { loadSystemDictionary, loadedSystemDictionary, probeSystemDictionary } from './dictionaries/system';
import { languageToolCheck, languageToolCode } from './languagetool';
import { ignoreKey, proofRunEnded, proofRunStarted, useProofStore } from './proofstore';
import { mapRange, textBlocks } from '../editor/textview';
import { askSpeller } from './dictionaries/spellerclient';
import type { SpellerHandle } from './dictionaries/spellermessages';

export type ProofMode = 'languagetool' | 'dictionaries';

export const BATCH_LIMIT = 6000;
export const FALLBACK_NOTE = 'LanguageTool non raggiungibile: controllo con i dizionari personalizzati.';
export const SYSTEM_FALLBACK_NOTE = markText('LanguageTool non raggiungibile: controllo con il dizionario di sistema.');

/**
 * How a language is checked under the `spellcheck` setting, or null when it is not.
 * `system`: the computer has a Hunspell dictionary of the language.
 */
export function resolveProofMode(
  spellcheck: Settings['spellcheck'],
  language: string,
  records: readonly DictionaryRecord[],
  system = false,
): ProofMode | null {
  if (spellcheck === 'languagetool' && languageToolCode(language) !== null) return 'languagetool';
  if ((spellcheck === 'dictionaries' || spellcheck === 'languagetool') && (system || hasHunspellDictionary(language, [...records])))
    return 'dictionaries';
  return null;
}

/**
 * The loaded spelling dictionaries of a language; without a Hunspell one of the user's, the
 * system's (when loaded), so word lists still work beside it.
 */
export function spellersFor(language: string): SpellerHandle[] {
  const own = loadedSpellers(language);
  const system = loadedSystemDictionary(language);
  return system && !own.some((s) => s.format === 'hunspell') ? [...own, system] : own;
}

/** Loads the system dictionary when the user's own Hunspell dictionaries gave none; its name, or null. */
async function offlineDictionary(language: string): Promise<string | null> {
  if (loadedSpellers(language).some((s) => s.format === 'hunspell')) return null;
  return (await loadSystemDictionary(language))?.name ?? null;
}

/** The problems of a text found by the speller worker with the language's loaded spelling dictionaries. */
export async function dictionaryCheck(text: string, language: string): Promise<Problem[]> {
  const spellers = spellersFor(language);
  if (!spellers.some((s) => s.format === 'hunspell')) return [];
  return askSpeller({
    type: 'check',
    text,
    language,
    dictionaries: spellers.map((s) => s.id),
    personalWords: getSettings().personalWords ?? [],
  });
}

/** Results by `<language>|<block text>`, and the keys being checked now. */
export class ProofCache {
  readonly results = new Map<string, readonly Problem[]>();
  readonly checking = new Set<string>();
  /** Bumped by `clear`, so a run that started before does not store stale results. */
  generation = 0;

  clear(): void {
    this.results.clear();
    this.generation++;
  }
}

/** The cache of the page: it outlives editors, so a retyped or revisited paragraph costs nothing. */
export const proofCache = new ProofCache();

export function cacheKey(language: string, text: string): string {
  return `${language}|${text}`;
}

/**
 * Blocks in batches: a batch takes blocks while their lengths plus 2 per block stay under the
 * limit, and always at least one.
 */
export function batchBlocks(texts: readonly string[], limit = BATCH_LIMIT): string[][] {
  const batches: string[][] = [];
  let batch: string[] = [];
  let size = 0;
  for (const text of texts) {
    if (batch.length > 0 && size + text.length + 2 >= limit) {
      batches.push(batch);
      batch = [];
      size = 0;
    }
    batch.push(text);
    size += text.length + 2;
  }
  if (batch.length > 0) batches.push(batch);
  return batches;
}

/** The problems of a joined batch, given back to its blocks; one across a block boundary is dropped. */
export function splitBatch(texts: readonly string[], problems: readonly Problem[]): Problem[][] {
  const out = texts.map((): Problem[] => []);
  let start = 0;
  const starts = texts.map((text) => {
    const at = start;
    start += text.length + 2;
    return at;
  });
  for (const problem of problems) {
    const i = starts.findIndex((at, n) => problem.offset >= at && problem.offset + problem.length <= at + texts[n].length);
    if (i >= 0) out[i].push({ ...problem, offset: problem.offset - starts[i] });
  }
  return out;
}

function blankless(text: string): number {
  return text.replace(/\s/gu, '').length;
}

export interface Checkers {
  languageTool(text: string, language: string): Promise<Problem[]>;
  dictionary(text: string, language: string): Promise<Problem[]>;
}

export const defaultCheckers: Checkers = { languageTool: languageToolCheck, dictionary: dictionaryCheck };

/** What a run needs from its editor. */
export interface CheckTarget {
  language(): string;
  /** The current document, or null once the editor is destroyed. */
  doc(): PMNode | null;
  /** Draws the decorations from the cache. */
  redraw(): void;
}

/** Checks the blocks of the target's document that are neither cached nor being checked. */
export async function runProofCheck(
  target: CheckTarget,
  checkers: Checkers = defaultCheckers,
  cache: ProofCache = proofCache,
): Promise<void> {
  const language = target.language();
  const settings = getSettings();
  const records = dictionaryRecords(settings);
  const checking = settings.spellcheck === 'languagetool' || settings.spellcheck === 'dictionaries';
  const system = checking && !hasHunspellDictionary(language, records) && (await probeSystemDictionary(language)) !== null;
  const mode = resolveProofMode(settings.spellcheck, language, records, system);
  if (mode === null) {
    target.redraw();
    useProofStore.setState({ proofCount: 0, proofError: null, proofSystemDictionary: null });
    return;
  }
  if (dictionariesOf(language, 'spelling', records).length > 0) await loadDictionaries(language, 'spelling');
  // Offline the system dictionary stands in for missing ones; online it is read only if needed.
  let offline = mode === 'dictionaries' ? await offlineDictionary(language) : null;
  const doc = target.doc();
  if (!doc) return;

  const pending: string[] = [];
  for (const { view } of textBlocks(doc)) {
    const key = cacheKey(language, view.text);
    if (blankless(view.text) > 1 && !cache.results.has(key) && !cache.checking.has(key) && !pending.includes(view.text))
      pending.push(view.text);
  }
  if (pending.length === 0) {
    target.redraw();
    return;
  }

  proofRunStarted();
  let note: string | null = null;
  try {
    for (const batch of batchBlocks(pending)) {
      const keys = batch.map((text) => cacheKey(language, text));
      const generation = cache.generation;
      keys.forEach((key) => cache.checking.add(key));
      const joined = batch.join('\n\n');
      let problems: Problem[];
      try {
        if (mode === 'languagetool') {
          try {
            problems = await checkers.languageTool(joined, language);
          } catch (error) {
            // Fall back to the dictionaries that really loaded; without one the run ends here.
            offline = await offlineDictionary(language);
            if (!spellersFor(language).some((s) => s.format === 'hunspell')) {
              useProofStore.setState({ proofError: errorText(error), proofSystemDictionary: null });
              return;
            }
            problems = await checkers.dictionary(joined, language);
            note = offline === null ? FALLBACK_NOTE : SYSTEM_FALLBACK_NOTE;
          }
        } else {
          problems = await checkers.dictionary(joined, language);
        }
      } catch (error) {
        // The speller worker failed: nothing is stored, so the blocks are checked again next time.
        useProofStore.setState({ proofError: errorText(error), proofSystemDictionary: null });
        return;
      } finally {
        keys.forEach((key) => cache.checking.delete(key));
      }
      if (cache.generation === generation) {
        splitBatch(batch, problems).forEach((found, i) => cache.results.set(keys[i], found));
      }
      if (!target.doc()) return;
      target.redraw();
    }
    useProofStore.setState({ proofError: note, proofSystemDictionary: offline });
  } finally {
    proofRunEnded();
  }
}

/** What a decoration carries: the problem and the text it flags. */
export interface ProofSpec {
  readonly problem: Problem;
  readonly word: string;
}

/** The decorations of the cached problems of a document, without ignored ones and unmappable ranges. */
export function proofDecorations(
  doc: PMNode,
  language: string,
  ignored: ReadonlySet<string>,
  cache: ProofCache = proofCache,
): DecorationSet {
  const decorations: Decoration[] = [];
  for (const { view } of textBlocks(doc)) {
    const problems = cache.results.get(cacheKey(language, view.text));
    if (!problems) continue;
    for (const problem of problems) {
      const word = view.text.slice(problem.offset, problem.offset + problem.length);
      if (ignored.has(ignoreKey(problem.ruleId, word))) continue;
      const range = mapRange(view, problem.offset, problem.length);
      if (!range) continue;
      const spec: ProofSpec = { problem, word };
      decorations.push(
        Decoration.inline(range.from, range.to, { class: `proof proof-${problem.kind}`, title: problem.short || problem.message }, spec),
      );
    }
  }
  return DecorationSet.create(doc, decorations);
}
