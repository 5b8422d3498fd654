// Finding the dictionary entry a form comes from through its affixes, with the limits that
// hold for a word standing alone and for each place of a compound. The affixes found by the
// last search are kept on the object, because the compound rules read them afterwards.

import type { AffixData, AffixRule } from './affix';

/** Where a form stands: alone, or at the start, the end or elsewhere in a compound. */
export const ALONE = 0;
export const BEGIN = 1;
export const END = 2;
export const OTHER = 3;
export type Place = typeof ALONE | typeof BEGIN | typeof END | typeof OTHER;

/** One line of the word file: a word and one of its flag sets. */
export interface Entry {
  readonly word: string;
  readonly flags: string;
  /** Which of the word's lines it is, so two finds of the same line can be told apart. */
  readonly homonym: number;
}

/** True when a flag set holds a flag; a flag the file does not declare is in no set. */
export function has(set: string, flag: string | null): boolean {
  return flag !== null && set.includes(flag);
}

/** Vowels counted as syllables by the Hungarian compound limits. */
export function syllables(word: string, vowels: string): number {
  let n = 0;
  for (const ch of word) if (vowels.includes(ch)) n++;
  return n;
}

export class Lookup {
  /** The affixes and added texts of the last successful search. */
  prefix: AffixRule | null = null;
  suffix: AffixRule | null = null;
  suffixFlag: string | null = null;
  suffixAppend: string | null = null;
  suffixExtra = 0;

  /** Flags some affix allows as its continuation: only those can be inner suffixes. */
  private readonly continuations = new Set<string>();
  private readonly hungarian: boolean;

  constructor(
    readonly words: ReadonlyMap<string, readonly string[]>,
    readonly affix: AffixData,
  ) {
    for (const index of [affix.suffixes, affix.prefixes]) {
      for (const rules of index.values()) for (const rule of rules) for (const flag of rule.cont) this.continuations.add(flag);
    }
    this.hungarian = affix.lang.toLowerCase().startsWith('hu');
  }

  forgetAffixes(): void {
    this.prefix = null;
    this.suffix = null;
  }

  forgetSuffix(): void {
    this.suffix = null;
    this.suffixFlag = null;
  }

  /** The first line of a word in the word file, or null. */
  first(word: string): Entry | null {
    const sets = this.words.get(word);
    return sets === undefined ? null : { word, flags: sets[0], homonym: 0 };
  }

  /** The first line of a word that passes `accept`, or null. */
  find(word: string, accept: (flags: string) => boolean): Entry | null {
    const sets = this.words.get(word);
    if (sets === undefined) return null;
    for (let i = 0; i < sets.length; i++) if (accept(sets[i])) return { word, flags: sets[i], homonym: i };
    return null;
  }

  /**
   * Forms found to have no root, by place, required flag and text. A compound's parts are
   * tried again and again at each split of a long word; a failed search changes nothing but
   * the resets at its start, so it can be answered from here. Cleared for each word checked.
   */
  private readonly misses = new Set<string>();

  forgetMisses(): void {
    this.misses.clear();
  }

  /** A form made of a root and affixes: prefixes (crossed with suffixes), suffixes, then two suffixes. */
  affixed(word: string, need: string | null = null, place: Place = ALONE): Entry | null {
    const key = `${place}${need ?? ''}\u0000${word}`;
    if (this.misses.has(key)) {
      this.prefix = null;
      this.suffixAppend = null;
      this.suffixExtra = 0;
      if (this.continuations.size > 0) this.suffix = null;
      return null;
    }
    const found = this.searchAffixed(word, need, place);
    if (found === null && this.misses.size < 100_000) this.misses.add(key);
    return found;
  }

  private searchAffixed(word: string, need: string | null, place: Place): Entry | null {
    const found = this.prefixed(word, place, need);
    if (found) return found;
    const suffixed = this.suffixed(word, false, null, null, need, place);
    if (this.continuations.size === 0) return suffixed;
    this.suffix = null;
    this.prefix = null;
    if (suffixed) return suffixed;
    return this.twoSuffixes(word, false, null, need) ?? this.prefixedTwoSuffixes(word, need);
  }

  prefixed(word: string, place: Place, need: string | null): Entry | null {
    this.prefix = null;
    this.suffixAppend = null;
    this.suffixExtra = 0;
    const { onlyInCompound, compoundPermit } = this.affix.special;
    const most = Math.min(this.affix.maxPrefix, word.length);
    for (let len = 0; len <= most; len++) {
      const rules = this.affix.prefixes.get(word.slice(0, len));
      if (!rules) continue;
      for (const rule of rules) {
        if (place === ALONE && has(rule.cont, onlyInCompound)) continue;
        if (place === END && !has(rule.cont, compoundPermit)) continue;
        const found = this.prefixRoot(rule, word, place, need);
        if (found) {
          this.prefix = rule;
          return found;
        }
      }
    }
    return null;
  }

  private prefixRoot(rule: AffixRule, word: string, place: Place, need: string | null): Entry | null {
    const rest = word.length - rule.add.length;
    if (!(rest > 0 || (rest === 0 && this.affix.fullStrip))) return null;
    const stem = rule.strip + word.slice(rule.add.length);
    if (rule.condition !== null && !rule.condition.test(stem)) return null;
    const { needAffix } = this.affix.special;
    const found = this.find(
      stem,
      (set) => set.includes(rule.flag) && !has(rule.cont, needAffix) && (need === null || set.includes(need) || rule.cont.includes(need)),
    );
    if (found) return found;
    return rule.cross ? this.suffixed(stem, true, rule, null, need, place) : null;
  }

  /**
   * A suffix on a root. `cross` asks for a suffix that combines with the prefix `prefix`;
   * `inner` names the outer suffix this one must allow after it.
   */
  suffixed(word: string, cross: boolean, prefix: AffixRule | null, inner: string | null, need: string | null, place: Place): Entry | null {
    const { onlyInCompound, compoundPermit, circumfix, needAffix } = this.affix.special;
    const most = Math.min(this.affix.maxSuffix, word.length);
    const bad = place === ALONE ? onlyInCompound : null;
    for (let len = 0; len <= most; len++) {
      const rules = this.affix.suffixes.get(len === 0 ? '' : word.slice(word.length - len));
      if (!rules) continue;
      for (const rule of rules) {
        if (place === BEGIN && !has(rule.cont, compoundPermit)) continue;
        if (circumfix !== null && (prefix !== null && has(prefix.cont, circumfix)) !== has(rule.cont, circumfix)) continue;
        if (place === ALONE && has(rule.cont, onlyInCompound)) continue;
        if (inner === null && has(rule.cont, needAffix) && !(prefix !== null && !has(prefix.cont, needAffix))) continue;
        if (len > 0 && place === END && prefix === null && has(rule.cont, onlyInCompound)) continue;
        const found = this.suffixRoot(rule, word, cross, prefix, inner, need, bad);
        if (!found) continue;
        this.suffix = rule;
        if (len > 0) {
          this.suffixFlag = rule.flag;
          if (rule.cont === '') this.suffixAppend = rule.add;
          else if (this.hungarian && rule.add.endsWith('i') && !/[yt]i$/.test(rule.add)) this.suffixExtra = 1;
        }
        return found;
      }
    }
    return null;
  }

  private suffixStem(rule: AffixRule, word: string, cross: boolean): string | null {
    if (cross && !rule.cross) return null;
    const rest = word.length - rule.add.length;
    if (!(rest > 0 || (rest === 0 && this.affix.fullStrip))) return null;
    const stem = word.slice(0, rest) + rule.strip;
    if (rule.condition !== null && !rule.condition.test(stem)) return null;
    return stem;
  }

  private suffixRoot(
    rule: AffixRule,
    word: string,
    cross: boolean,
    prefix: AffixRule | null,
    inner: string | null,
    need: string | null,
    bad: string | null,
  ): Entry | null {
    const stem = this.suffixStem(rule, word, cross);
    if (stem === null) return null;
    return this.find(
      stem,
      (set) =>
        (set.includes(rule.flag) || (prefix !== null && prefix.cont.includes(rule.flag))) &&
        (!cross || (prefix !== null && (set.includes(prefix.flag) || rule.cont.includes(prefix.flag)))) &&
        (inner === null || rule.cont.includes(inner)) &&
        !has(set, bad) &&
        (need === null || set.includes(need) || rule.cont.includes(need)),
    );
  }

  /** Two suffixes: an outer one, then an inner one that allows it. */
  twoSuffixes(word: string, cross: boolean, prefix: AffixRule | null, need: string | null): Entry | null {
    const most = Math.min(this.affix.maxSuffix, word.length);
    for (let len = 0; len <= most; len++) {
      const rules = this.affix.suffixes.get(len === 0 ? '' : word.slice(word.length - len));
      if (!rules) continue;
      for (const rule of rules) {
        if (!this.continuations.has(rule.flag)) continue;
        const stem = this.suffixStem(rule, word, cross);
        if (stem === null) continue;
        const crossed = prefix !== null && !rule.cont.includes(prefix.flag);
        const found = crossed
          ? this.suffixed(stem, cross, prefix, rule.flag, need, ALONE)
          : this.suffixed(stem, false, null, rule.flag, need, ALONE);
        if (!found) continue;
        if (len > 0) {
          this.suffixFlag = rule.flag;
          if (rule.cont === '') this.suffixAppend = rule.add;
        }
        return found;
      }
    }
    return null;
  }

  private prefixedTwoSuffixes(word: string, need: string | null): Entry | null {
    this.prefix = null;
    this.suffixAppend = null;
    this.suffixExtra = 0;
    const most = Math.min(this.affix.maxPrefix, word.length);
    for (let len = 0; len <= most; len++) {
      const rules = this.affix.prefixes.get(word.slice(0, len));
      if (!rules) continue;
      for (const rule of rules) {
        if (!rule.cross) continue;
        const rest = word.length - rule.add.length;
        if (!(rest > 0 || (rest === 0 && this.affix.fullStrip))) continue;
        const stem = rule.strip + word.slice(rule.add.length);
        if (rule.condition !== null && !rule.condition.test(stem)) continue;
        const found = this.twoSuffixes(stem, true, rule, need);
        if (found) {
          this.prefix = rule;
          return found;
        }
      }
    }
    return null;
  }

  /** A dictionary form, as a word of its own or with affixes (never a compound). */
  isForm(word: string): boolean {
    return this.words.has(word) || this.affixed(word) !== null;
  }
}
