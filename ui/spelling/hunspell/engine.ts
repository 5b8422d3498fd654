// The Hunspell engine: a word file read against its affix file. Affix rules are applied on
// demand, per word looked up, so loading only reads the two files.

import { parseAffix, type AffixData, type AffixRule } from './affix';
import { parseWordFile } from './dic';
import { capitalise } from './casing';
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

export class HunspellEngine implements Speller {
  readonly count: number;
  private readonly words: Map<string, string[]>;
  private readonly compounding: boolean;
  /** Suffix and prefix rules by the text they add, grouped by the text they strip. */
  private readonly suffixGroups: ReadonlyMap<string, readonly StripGroup[]>;
  private readonly prefixGroups: ReadonlyMap<string, readonly StripGroup[]>;
  /** For each flag, the suffix rules that allow it as their continuation, by added text. */
  private readonly innerSuffixes = new Map<string, Map<string, AffixRule[]>>();
  /** Verdicts of `check` for recent words: text repeats its words. */
  private readonly verdicts = new Map<string, boolean>();

  private constructor(
    readonly affix: AffixData,
    dic: string,
  ) {
    const parsed = parseWordFile(dic, affix.flags, (word) => this.normalise(word));
    this.words = parsed.words;
    this.count = parsed.count;
    this.compounding = affix.special.compound !== null || affix.special.compoundBegin !== null;
    this.suffixGroups = groupByStrip(affix.suffixes);
    this.prefixGroups = groupByStrip(affix.prefixes);
    for (const [add, rules] of affix.suffixes) {
      for (const rule of rules) {
        for (const flag of new Set(rule.cont)) {
          let byAdd = this.innerSuffixes.get(flag);
          if (!byAdd) this.innerSuffixes.set(flag, (byAdd = new Map()));
          const list = byAdd.get(add);
          if (list) list.push(rule);
          else byAdd.set(add, [rule]);
        }
      }
    }
  }

  /** Builds an engine from the decoded texts of an affix file and a word file. */
  static fromText(aff: string, dic: string): HunspellEngine {
    return new HunspellEngine(parseAffix(aff), dic);
  }

  /** Applies the input conversions (longest match first) and drops the ignored characters. */
  normalise(word: string): string {
    const { iconv, ignore } = this.affix;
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
    if (this.known(word)) return true;
    const lower = word.toLowerCase();
    if (lower !== word && this.known(lower)) return true;
    const capital = capitalise(lower);
    return capital !== word && capital !== lower && this.known(capital);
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

  /** A word is known when it has a root or is a valid compound. */
  private known(word: string): boolean {
    const w = this.normalise(word);
    if (w === '') return false;
    return this.hasRoot(w) || (this.compounding && this.isCompound(w, 1));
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
      const groups = this.suffixGroups.get(len === 0 ? '' : word.slice(length - len));
      if (!groups) continue;
      const base = word.slice(0, length - len);
      for (const group of groups) {
        const stem = base + group.strip;
        const sets = this.words.get(stem);
        for (const rule of group.rules) {
          const inner = this.innerSuffixes.get(rule.flag);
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
      const groups = this.prefixGroups.get(word.slice(0, len));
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
      const groups = this.suffixGroups.get(len === 0 ? '' : candidate.slice(length - len));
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

  /** A compound part: a root, or a form the dictionary keeps for compounds, as written or capitalised. */
  private rootAnyCase(part: string): boolean {
    if (this.hasRoot(part, 'compound')) return true;
    const capital = capitalise(part);
    return capital !== part && this.hasRoot(capital, 'compound');
  }

  /**
   * The compound rule: two parts, each at least the minimum long; a left part may end with a
   * linking `s`; the right part may itself be a compound (two nested splits at most).
   */
  private isCompound(word: string, depth: number): boolean {
    const min = Math.max(3, this.affix.compoundMin);
    const chars = Array.from(word);
    if (chars.length < 2 * min) return false;
    for (let split = min; split <= chars.length - min; split++) {
      const left = chars.slice(0, split).join('');
      const right = chars.slice(split).join('');
      const leftOk = this.rootAnyCase(left) || (split > min && left.endsWith('s') && this.rootAnyCase(left.slice(0, -1)));
      if (!leftOk) continue;
      if (this.rootAnyCase(right)) return true;
      if (depth < 2 && this.isCompound(capitalise(right), depth + 1)) return true;
    }
    return false;
  }
}
