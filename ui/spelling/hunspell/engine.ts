// The Hunspell engine: a word file read against its affix file. Affix rules are applied on
// demand, per word looked up, so loading only reads the two files.

import { parseAffix, type AffixData, type AffixRule } from './affix';
import { parseWordFile } from './dic';
import { capitalise } from './casing';
import { compileDictionary, restoreCompiled, type CompiledDictionary } from './compiled';
import { CompoundChecker } from './compound';
import { Lookup, has, type Entry } from './lookup';
import { suggestWords, type SuggestOptions } from './suggest';

/** What every spelling dictionary offers to the checkers. */
export interface Speller {
  check(word: string): boolean;
  /** At most six corrections, best first. */
  suggest(word: string, options?: SuggestOptions): string[];
  /** The dictionary words the given word can come from. */
  roots(word: string): string[];
  /** Number of entries the dictionary was built from. */
  readonly count: number;
}

/** Whether a form is looked up as a word of its own or as a part of a compound. */
type Scope = 'word' | 'compound';

/** Rules that add the same text and strip the same text, so they share one stem. */
interface StripGroup {
  readonly strip: string;
  readonly rules: readonly AffixRule[];
}

const VERDICT_CACHE_SIZE = 50_000;

/** Applies an affix file's input conversions (longest match first) and drops its ignored characters. */
function normaliseWith(affix: AffixData, word: string): string {
  const { iconv, ignore } = affix;
  if (iconv.length > 0) {
    let out = '';
    let i = 0;
    outer: while (i < word.length) {
      for (const [from, to] of iconv) {
        if (from !== '' && word.startsWith(from, i)) {
          out += to;
          i += from.length;
          continue outer;
        }
      }
      out += word[i++];
    }
    word = out;
  }
  if (ignore !== '') {
    let out = '';
    for (const ch of word) if (!ignore.includes(ch)) out += ch;
    word = out;
  }
  return word;
}

function groupByStrip(index: ReadonlyMap<string, readonly AffixRule[]>): Map<string, StripGroup[]> {
  const out = new Map<string, StripGroup[]>();
  for (const [add, rules] of index) {
    const byStrip = new Map<string, AffixRule[]>();
    for (const rule of rules) {
      const list = byStrip.get(rule.strip);
      if (list) list.push(rule);
      else byStrip.set(rule.strip, [rule]);
    }
    out.set(
      add,
      [...byStrip].map(([strip, grouped]) => ({ strip, rules: grouped })),
    );
  }
  return out;
}

interface RootIndex {
  /** Suffix and prefix rules by the text they add, grouped by the text they strip. */
  readonly suffixGroups: ReadonlyMap<string, readonly StripGroup[]>;
  readonly prefixGroups: ReadonlyMap<string, readonly StripGroup[]>;
  /** For each flag, the suffix rules that allow it as their continuation, by added text. */
  readonly innerSuffixes: ReadonlyMap<string, ReadonlyMap<string, AffixRule[]>>;
}

function buildRootIndex(affix: AffixData): RootIndex {
  const innerSuffixes = new Map<string, Map<string, AffixRule[]>>();
  for (const [add, rules] of affix.suffixes) {
    for (const rule of rules) {
      for (const flag of new Set(rule.cont)) {
        let byAdd = innerSuffixes.get(flag);
        if (!byAdd) innerSuffixes.set(flag, (byAdd = new Map()));
        const list = byAdd.get(add);
        if (list) list.push(rule);
        else byAdd.set(add, [rule]);
      }
    }
  }
  return { suffixGroups: groupByStrip(affix.suffixes), prefixGroups: groupByStrip(affix.prefixes), innerSuffixes };
}

export class HunspellEngine implements Speller {
  readonly count: number;
  private readonly words: Map<string, string[]>;
  private readonly lookup: Lookup;
  private readonly compounds: CompoundChecker;
  private readonly hungarian: boolean;
  /** Indexes only `roots` needs, built at its first use so that loading stays quick. */
  private rootIndex: RootIndex | null = null;
  /** Verdicts of `check` for recent words: text repeats its words. */
  private readonly verdicts = new Map<string, boolean>();

  private constructor(
    readonly affix: AffixData,
    words: Map<string, string[]>,
    count: number,
  ) {
    this.words = words;
    this.count = count;
    this.lookup = new Lookup(this.words, affix);
    this.compounds = new CompoundChecker(this.lookup, affix);
    this.hungarian = affix.lang.toLowerCase().startsWith('hu');
  }

  private get index(): RootIndex {
    this.rootIndex ??= buildRootIndex(this.affix);
    return this.rootIndex;
  }

  /** Builds an engine from the decoded texts of an affix file and a word file. */
  static fromText(aff: string, dic: string): HunspellEngine {
    const affix = parseAffix(aff);
    const parsed = parseWordFile(dic, affix.flags, (word) => normaliseWith(affix, word));
    return new HunspellEngine(affix, parsed.words, parsed.count);
  }

  /** Rebuilds an engine from its stored compiled form (see `compiled`). */
  static fromCompiled(compiled: CompiledDictionary): HunspellEngine {
    const { affix, words, count } = restoreCompiled(compiled);
    return new HunspellEngine(affix, words, count);
  }

  /** The engine's dictionary as plain data, quick to store and to load again. */
  compiled(): CompiledDictionary {
    return compileDictionary(this.affix, this.words, this.count);
  }

  /** Applies the input conversions (longest match first) and drops the ignored characters. */
  normalise(word: string): string {
    return normaliseWith(this.affix, word);
  }

  check(word: string): boolean {
    const cached = this.verdicts.get(word);
    if (cached !== undefined) return cached;
    const verdict = this.judge(word);
    if (this.verdicts.size >= VERDICT_CACHE_SIZE) this.verdicts.clear();
    this.verdicts.set(word, verdict);
    return verdict;
  }

  private judge(word: string): boolean {
    if (word === '') return false;
    const w = this.normalise(word);
    this.lookup.forgetMisses();
    return w !== '' && this.spell(w, 0);
  }

  /** A word, or else its pieces at the break points (hyphens by default), each a word. */
  private spell(word: string, depth: number): boolean {
    const info = { forbidden: false };
    if (this.spellCased(word, info)) return true;
    const { breaks } = this.affix;
    if (info.forbidden || breaks.length === 0 || depth > 10) return false;
    let points = 0;
    for (const mark of breaks) for (let at = word.indexOf(mark); at >= 0; at = word.indexOf(mark, at + mark.length)) points++;
    if (points >= 10) return false;
    const length = word.length;
    const next = depth + 1;
    for (const mark of breaks) {
      if (mark.length === 1 || mark.length > length) continue;
      if (mark.startsWith('^') && word.startsWith(mark.slice(1)) && this.spell(word.slice(mark.length - 1), next)) return true;
      if (mark.endsWith('$') && word.endsWith(mark.slice(0, -1)) && this.spell(word.slice(0, length - mark.length + 1), next)) return true;
    }
    for (const second of [true, false]) {
      for (const mark of breaks) {
        let at = word.indexOf(mark);
        if (!(at > 0 && at < length - mark.length)) continue;
        if (second) {
          // The second break point first, so that a dictionary word containing one stays whole.
          const later = word.indexOf(mark, at + 1);
          if (later > 0 && later < length - mark.length) at = later;
        }
        if (!this.spell(word.slice(at + mark.length), next)) continue;
        if (this.spell(word.slice(0, at), next)) return true;
        if (this.hungarian && mark === '-' && this.spell(word.slice(0, at + 1), next)) return true;
      }
    }
    return false;
  }

  /**
   * The letter-case rules: a word with a capital first letter is tried as written and in
   * lower case, one in capitals also capitalised, and a word kept in its case must match it.
   * Mixed case is also tried in lower case and capitalised.
   */
  private spellCased(word: string, info: { forbidden: boolean }): boolean {
    const { keepCase } = this.affix.special;
    const lower = word.toLowerCase();
    if (lower === word) return this.checkWord(word, info, false) !== null;
    const upper = word.toUpperCase();
    const capital = capitalise(lower);
    const allCaps = upper === word;
    if (!allCaps && capital !== word) {
      if (this.checkWord(word, info, true)) return true;
      if (info.forbidden) return false;
    } else if (allCaps && this.checkWord(word, info, true)) {
      return true;
    }
    const asCapital = this.checkWord(capital, info, true);
    if (info.forbidden) return false;
    if (asCapital && !(allCaps && has(asCapital.flags, keepCase))) return true;
    const asLower = this.checkWord(lower, info, true);
    if (!asLower || info.forbidden) return false;
    return !has(asLower.flags, keepCase) || (!allCaps && capital === word && this.affix.checkSharps && lower.includes('ß'));
  }

  /** One spelling of a word: a dictionary word, an affixed form, or a compound. */
  private checkWord(word: string, info: { forbidden: boolean }, capitalised: boolean): Entry | null {
    const { forbidden, needAffix, onlyInCompound } = this.affix.special;
    const look = this.lookup;
    const first = look.first(word);
    if (first && has(first.flags, forbidden)) {
      info.forbidden = true;
      return null;
    }
    const plain = first && look.find(word, (set) => !has(set, needAffix) && !has(set, onlyInCompound));
    if (plain) return plain;
    const affixed = look.affixed(word);
    if (affixed && !has(affixed.flags, onlyInCompound)) {
      if (has(affixed.flags, forbidden)) {
        info.forbidden = true;
        return null;
      }
      return affixed;
    }
    return this.compounds.enabled ? this.compounds.check(word, capitalised) : null;
  }

  suggest(word: string, options?: SuggestOptions): string[] {
    return suggestWords(
      word,
      {
        // Candidates are one-off words: they bypass the cache of verdicts so as not to crowd it.
        check: (candidate) => this.judge(candidate),
        rep: this.affix.rep,
        tryChars: this.affix.tryChars,
      },
      options,
    );
  }

  roots(word: string): string[] {
    const found = new Set<string>();
    this.findRoots(this.normalise(word), (root) => {
      found.add(root);
      return false;
    });
    return [...found];
  }

  private hasRoot(word: string, scope: Scope = 'word'): boolean {
    let found = false;
    this.findRoots(
      word,
      () => {
        found = true;
        return true;
      },
      scope,
    );
    return found;
  }

  /** True when some entry of `stem` carries `flag` and may take affixes here. */
  private entryWith(scope: Scope, stem: string, flag: string, other?: string): boolean {
    const sets = this.words.get(stem);
    return sets !== undefined && this.setsWith(scope, sets, flag, other);
  }

  /** True when one of a word's flag sets carries `flag` (and `other`) and may take affixes here. */
  private setsWith(scope: Scope, sets: readonly string[], flag: string, other?: string): boolean {
    const { forbidden } = this.affix.special;
    const onlyInCompound = scope === 'compound' ? null : this.affix.special.onlyInCompound;
    for (const set of sets) {
      if (!set.includes(flag)) continue;
      if (other !== undefined && !set.includes(other)) continue;
      if (forbidden !== null && set.includes(forbidden)) continue;
      if (onlyInCompound !== null && set.includes(onlyInCompound)) continue;
      return true;
    }
    return false;
  }

  /** True when a rule's continuation keeps the derived form for compounds only. */
  private compoundOnly(rule: AffixRule, scope: Scope): boolean {
    const { onlyInCompound } = this.affix.special;
    return scope === 'word' && onlyInCompound !== null && rule.cont.includes(onlyInCompound);
  }

  /** True when a rule may end the derivation itself (its continuation does not ask for more). */
  private standsAlone(rule: AffixRule, scope: Scope): boolean {
    const { needAffix } = this.affix.special;
    if (rule.cont === '') return true;
    if (needAffix !== null && rule.cont.includes(needAffix)) return false;
    return !this.compoundOnly(rule, scope);
  }

  /**
   * Calls `report` with every root of an already normalised word; stops as soon as `report`
   * returns true. In the scope of a compound part, entries and affixes kept for compounds count.
   */
  private findRoots(word: string, report: (root: string) => boolean, scope: Scope = 'word'): void {
    const { special, maxSuffix, maxPrefix } = this.affix;
    const sets = this.words.get(word);
    if (sets) {
      const { forbidden, needAffix, onlyInCompound } = special;
      if (forbidden !== null && sets.every((set) => set.includes(forbidden))) return;
      const plain = sets.some(
        (set) =>
          (forbidden === null || !set.includes(forbidden)) &&
          (needAffix === null || !set.includes(needAffix)) &&
          (scope === 'compound' || onlyInCompound === null || !set.includes(onlyInCompound)),
      );
      if (plain && report(word)) return;
    }

    const length = word.length;
    for (let len = 0; len <= maxSuffix && len < length; len++) {
      const groups = this.index.suffixGroups.get(len === 0 ? '' : word.slice(length - len));
      if (!groups) continue;
      const base = word.slice(0, length - len);
      for (const group of groups) {
        const stem = base + group.strip;
        const sets = this.words.get(stem);
        for (const rule of group.rules) {
          const inner = this.index.innerSuffixes.get(rule.flag);
          // Without an entry and without a rule before this one, nothing can come of it.
          if (sets === undefined && inner === undefined) continue;
          if (rule.condition !== null && !rule.condition.test(stem)) continue;
          if (sets !== undefined && this.standsAlone(rule, scope) && this.setsWith(scope, sets, rule.flag) && report(stem)) return;
          // A form kept for compounds stays so when another suffix comes before it.
          if (inner === undefined || this.compoundOnly(rule, scope)) continue;
          // A second suffix: an inner rule that allows this one as its continuation.
          const stemLength = stem.length;
          for (let len2 = 0; len2 <= maxSuffix && len2 < stemLength; len2++) {
            const rules2 = inner.get(len2 === 0 ? '' : stem.slice(stemLength - len2));
            if (!rules2) continue;
            const base2 = stem.slice(0, stemLength - len2);
            for (const rule2 of rules2) {
              if (this.compoundOnly(rule2, scope)) continue;
              const stem2 = base2 + rule2.strip;
              if (rule2.condition !== null && !rule2.condition.test(stem2)) continue;
              if (this.entryWith(scope, stem2, rule2.flag) && report(stem2)) return;
            }
          }
        }
      }
    }

    for (let len = 0; len <= maxPrefix && len < length; len++) {
      const groups = this.index.prefixGroups.get(word.slice(0, len));
      if (!groups) continue;
      const rest = word.slice(len);
      for (const group of groups) {
        const candidate = group.strip + rest;
        const sets = this.words.get(candidate);
        for (const rule of group.rules) {
          if (sets === undefined && !rule.cross) continue;
          if (rule.condition !== null && !rule.condition.test(candidate)) continue;
          if (sets !== undefined && this.standsAlone(rule, scope) && this.setsWith(scope, sets, rule.flag) && report(candidate)) return;
          if (this.prefixedSuffixes(rule, candidate, report, scope)) return;
        }
      }
    }
  }

  /**
   * Suffixes on a word that lost a prefix. Both rules must allow the cross product; the root
   * then carries both flags, or the suffix's continuation allows the prefix.
   */
  private prefixedSuffixes(prefix: AffixRule, candidate: string, report: (root: string) => boolean, scope: Scope): boolean {
    if (!prefix.cross || this.compoundOnly(prefix, scope)) return false;
    const { maxSuffix } = this.affix;
    const length = candidate.length;
    for (let len = 0; len <= maxSuffix && len < length; len++) {
      const groups = this.index.suffixGroups.get(len === 0 ? '' : candidate.slice(length - len));
      if (!groups) continue;
      const base = candidate.slice(0, length - len);
      for (const group of groups) {
        const stem = base + group.strip;
        const sets = this.words.get(stem);
        if (sets === undefined) continue;
        for (const rule of group.rules) {
          if (!rule.cross || this.compoundOnly(rule, scope)) continue;
          if (rule.condition !== null && !rule.condition.test(stem)) continue;
          const licensed = rule.cont.includes(prefix.flag)
            ? this.setsWith(scope, sets, rule.flag)
            : this.setsWith(scope, sets, rule.flag, prefix.flag);
          if (licensed && report(stem)) return true;
        }
      }
    }
    return false;
  }
}
