// The compiled form of a Hunspell dictionary: the parsed affix data and word map as plain
// JSON-safe data. Stored beside the texts when a dictionary is added, it loads without
// reading the affix and word files again.

import { compileCondition, type AffixData, type AffixRule } from './affix';
import { FlagTable, type FlagMode } from './flags';

/** Changes whenever the engine reads its files differently: older forms are rebuilt. */
export const COMPILED_VERSION = 2;

/** A rule as `[flag, strip, add, condition, cross (1/0), continuation]`. */
type StoredRule = [string, string, string, string, number, string];

export interface CompiledDictionary {
  readonly version: number;
  readonly count: number;
  readonly flagMode: FlagMode;
  readonly flags: Array<[string, string]>;
  readonly affix: Omit<AffixData, 'flags' | 'suffixes' | 'prefixes'>;
  readonly suffixes: StoredRule[];
  readonly prefixes: StoredRule[];
  /**
   * The lines of the word file: their words joined by line feeds, and for each line the index
   * of its flag set in `sets` as one UTF-16 unit (one long string parses faster than a list).
   */
  readonly words: string;
  readonly setOf: string;
  readonly sets: string[];
}

function storeRules(index: ReadonlyMap<string, readonly AffixRule[]>): StoredRule[] {
  const out: StoredRule[] = [];
  for (const rules of index.values()) {
    for (const r of rules) out.push([r.flag, r.strip, r.add, r.conditionText, r.cross ? 1 : 0, r.cont]);
  }
  return out;
}

function restoreRules(stored: readonly StoredRule[], kind: 'SFX' | 'PFX'): Map<string, AffixRule[]> {
  const index = new Map<string, AffixRule[]>();
  for (const [flag, strip, add, conditionText, cross, cont] of stored) {
    const rule: AffixRule = { flag, strip, add, condition: compileCondition(conditionText, kind), conditionText, cross: cross === 1, cont };
    const list = index.get(add);
    if (list) list.push(rule);
    else index.set(add, [rule]);
  }
  return index;
}

export function compileDictionary(affix: AffixData, words: ReadonlyMap<string, readonly string[]>, count: number): CompiledDictionary {
  const { flags, suffixes, prefixes, ...rest } = affix;
  const setIndex = new Map<string, number>();
  const list: string[] = [];
  const setOf: number[] = [];
  for (const [word, sets] of words) {
    for (const set of sets) {
      let index = setIndex.get(set);
      // Indexes stay below the surrogate range; a file with more distinct sets is not stored.
      if (index === undefined) setIndex.set(set, (index = setIndex.size));
      list.push(word);
      setOf.push(index);
    }
  }
  if (setIndex.size >= 0xd800) throw new Error('too many flag sets to store');
  let setText = '';
  for (let i = 0; i < setOf.length; i += 8192) setText += String.fromCharCode(...setOf.slice(i, i + 8192));
  return {
    version: COMPILED_VERSION,
    count,
    flagMode: flags.mode,
    flags: flags.entries(),
    affix: rest,
    suffixes: storeRules(suffixes),
    prefixes: storeRules(prefixes),
    words: list.join('\n'),
    setOf: setText,
    sets: [...setIndex.keys()],
  };
}

/** True when a value read back from storage is a compiled form this engine can use. */
export function isCompiled(value: unknown): value is CompiledDictionary {
  if (typeof value !== 'object' || value === null) return false;
  const c = value as Partial<CompiledDictionary>;
  return (
    c.version === COMPILED_VERSION &&
    typeof c.words === 'string' &&
    typeof c.setOf === 'string' &&
    Array.isArray(c.sets) &&
    Array.isArray(c.suffixes) &&
    Array.isArray(c.prefixes) &&
    typeof c.affix === 'object'
  );
}

export function restoreCompiled(c: CompiledDictionary): { affix: AffixData; words: Map<string, string[]>; count: number } {
  const words = new Map<string, string[]>();
  const list = c.words === '' ? [] : c.words.split('\n');
  if (list.length !== c.setOf.length) throw new Error('damaged compiled dictionary');
  for (let i = 0; i < list.length; i++) {
    const set = c.sets[c.setOf.charCodeAt(i)] ?? '';
    const word = list[i];
    // Homonyms are stored next to each other.
    if (i > 0 && list[i - 1] === word) words.get(word)!.push(set);
    else words.set(word, [set]);
  }
  const affix: AffixData = {
    ...c.affix,
    flags: FlagTable.restore(c.flagMode, c.flags),
    suffixes: restoreRules(c.suffixes, 'SFX'),
    prefixes: restoreRules(c.prefixes, 'PFX'),
  };
  return { affix, words, count: c.count };
}
