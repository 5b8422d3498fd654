// Compound words: a word split into dictionary forms that the affix file allows to be joined,
// by compound flags (first, middle, last, any place) or by compound rules over the parts'
// flags, under the limits on parts, words, syllables and boundaries the file sets.

import type { AffixData, CompoundPattern, RuleToken } from './affix';
import { BEGIN, END, has, syllables, type Entry, type Lookup } from './lookup';

/** The flag sets of the parts matched so far against the compound rules. */
type Slots = Array<string | null>;

/** The deepest nesting of parts tried. */
const MAX_WORDS = 100;

/** True when the flag sets of the parts match a compound rule (all of it, or a start of it). */
export function matchesRule(rule: readonly RuleToken[], parts: readonly string[], whole: boolean): boolean {
  const closure = (states: Set<number>): Set<number> => {
    for (const p of states) if (p < rule.length && rule[p].repeat !== '') states.add(p + 1);
    return states;
  };
  let states = closure(new Set([0]));
  for (const flags of parts) {
    const next = new Set<number>();
    for (const p of states) {
      if (p >= rule.length || !flags.includes(rule[p].flag)) continue;
      next.add(rule[p].repeat === '*' ? p : p + 1);
    }
    states = closure(next);
    if (states.size === 0) return false;
  }
  return whole ? states.has(rule.length) : states.size > 0;
}

/** Capital letters, and characters without case, count as capitals at a boundary. */
function upperOrCaseless(ch: string): boolean {
  return ch.toUpperCase() === ch;
}

function isAscii(ch: string | undefined): boolean {
  return ch !== undefined && ch.charCodeAt(0) < 0x80;
}

function sameEntry(a: Entry, b: Entry): boolean {
  return a.word === b.word && a.homonym === b.homonym;
}

export class CompoundChecker {
  readonly enabled: boolean;
  private readonly hungarian: boolean;
  private readonly midRep: ReadonlyArray<readonly [string, string]>;
  private readonly hasWordPairs: boolean;
  private readonly huFlags: { I: string; J: string; c: string };

  constructor(
    private readonly lookup: Lookup,
    private readonly affix: AffixData,
  ) {
    const { special, compound } = affix;
    this.enabled = special.compound !== null || special.compoundBegin !== null || compound.rules.length > 0;
    this.hungarian = affix.lang.toLowerCase().startsWith('hu');
    this.midRep = affix.rep.filter(([from]) => from !== '' && !from.startsWith('^') && !(from.endsWith('$') && from.length > 1));
    this.hasWordPairs = [...lookup.words.keys()].some((w) => w.includes(' '));
    const code = (flag: string) => affix.flags.lookup(flag);
    this.huFlags = { I: code('I'), J: code('J'), c: code('c') };
  }

  /** The first part's entry when the (normalised) word is a valid compound, else null. */
  check(word: string, capitalised: boolean): Entry | null {
    return this.compound(word, 0, 0, 0, null, [], capitalised);
  }

  private syllables(word: string): number {
    return this.affix.compound.maxSyllable === 0 ? 0 : syllables(word, this.affix.compound.vowels);
  }

  /** Records a part's flags and tells whether the parts so far fit a compound rule. */
  private ruleFits(slots: Slots, at: number, flags: string, whole: boolean): boolean {
    const { rules, ruleFlags } = this.affix.compound;
    slots[at] = flags;
    let named = false;
    for (const flag of flags) {
      if (ruleFlags.includes(flag)) {
        named = true;
        break;
      }
    }
    if (named) {
      const parts = slots.slice(0, at + 1);
      if (parts.every((p) => p !== null) && rules.some((rule) => matchesRule(rule, parts as string[], whole))) return true;
    }
    slots[at] = null;
    return false;
  }

  private forbiddenBoundary(word: string, at: number, first: Entry | null, second: Entry | null): boolean {
    return this.affix.compound.patterns.some((p) => this.boundaryMatches(p, word, at, first, second));
  }

  private boundaryMatches(p: CompoundPattern, word: string, at: number, first: Entry | null, second: Entry | null): boolean {
    if (!word.startsWith(p.begin, at)) return false;
    if (first && p.endFlag !== null && !first.flags.includes(p.endFlag)) return false;
    if (second && p.beginFlag !== null && !second.flags.includes(p.beginFlag)) return false;
    if (p.end === '') return true;
    if (p.end === '0') return first !== null && first.word.length <= at && word.startsWith(first.word, at - first.word.length);
    return p.end.length <= at && word.startsWith(p.end, at - p.end.length);
  }

  /** Three equal letters at the boundary (the file asks to refuse them). */
  private triple(word: string, at: number): boolean {
    const a = word[at - 1];
    if (!isAscii(a) || a !== word[at]) return false;
    return (at > 1 && word[at - 2] === a) || word[at + 1] === a;
  }

  private caseBoundary(word: string, at: number): boolean {
    const before = String.fromCodePoint(word.codePointAt(at - 1)!);
    const after = String.fromCodePoint(word.codePointAt(at)!);
    if (before === '-' || after === '-') return false;
    return upperOrCaseless(before) || upperOrCaseless(after);
  }

  /** A compound that is a common misspelling of a dictionary word (one replacement away). */
  private repLike(word: string): boolean {
    if (word.length < 2) return false;
    for (const [from, to] of this.midRep) {
      for (let at = word.indexOf(from); at >= 0; at = word.indexOf(from, at + 1)) {
        if (this.lookup.isForm(word.slice(0, at) + to + word.slice(at + from.length))) return true;
      }
    }
    return false;
  }

  /** A compound the dictionary lists as two words separated by a space. */
  private wordPair(word: string): boolean {
    if (!this.hasWordPairs || word.length <= 2) return false;
    for (let at = 1; at < word.length; at++) {
      if (this.lookup.isForm(`${word.slice(0, at)} ${word.slice(at)}`)) return true;
    }
    return false;
  }

  private refused(word: string): boolean {
    return (this.affix.compound.checkRep && this.repLike(word)) || this.wordPair(word);
  }

  private compound(
    word: string,
    wordnum: number,
    numsyllable: number,
    wnum: number,
    words: Slots | null,
    rwords: Slots,
    capitalised: boolean,
  ): Entry | null {
    const { special, compound: opts } = this.affix;
    const { compound: cflag, compoundBegin: begin, compoundMiddle: middle, compoundEnd: end } = special;
    const { forbidden, needAffix, compoundForbid, compoundRoot, forceUcase } = special;
    const look = this.lookup;
    const len = word.length;
    const points = Array.from(word);
    if (points.length < 2 * opts.min) return null;
    const cmin = points.slice(0, opts.min).join('').length;
    const cmax = len - points.slice(points.length - opts.min).join('').length + 1;
    const oldwords = words;
    const wordMaxOk = (n: number) => opts.wordMax === 0 || n + 1 < opts.wordMax;
    let striple = false;
    let checkedStriple = false;

    for (let i = cmin; i < cmax; i++) {
      const code = word.charCodeAt(i);
      if (code >= 0xdc00 && code <= 0xdfff) continue;
      words = oldwords;
      let onlyRule = words !== null;
      for (;;) {
        const oldnumsyllable = numsyllable;
        const oldwordnum = wordnum;
        let checkedPrefix = false;
        attempt: {
          const first = word.slice(0, i);
          look.forgetAffixes();
          const head = look.first(first);
          if (head && has(head.flags, compoundForbid)) break attempt;
          let rv: Entry | null = null;
          const sets = look.words.get(first);
          if (sets) {
            for (let h = 0; h < sets.length && rv === null; h++) {
              const set = sets[h];
              if (has(set, needAffix)) continue;
              let ok =
                (!words && !onlyRule && has(set, cflag)) ||
                (wordnum === 0 && !onlyRule && has(set, begin)) ||
                (wordnum > 0 && !words && !onlyRule && has(set, middle));
              if (!ok && opts.rules.length > 0 && onlyRule) {
                if (!words && wordnum === 0) {
                  if (this.ruleFits(rwords, wnum, set, false)) {
                    words = rwords;
                    ok = true;
                  }
                } else if (words) {
                  ok = this.ruleFits(words, wnum, set, false);
                }
              }
              if (ok) rv = { word: first, flags: set, homonym: h };
            }
          }
          if (!rv) {
            if (onlyRule) break attempt;
            if (cflag !== null && !(rv = look.prefixed(first, BEGIN, cflag))) {
              rv =
                look.suffixed(first, false, null, null, cflag, BEGIN) ??
                (opts.moreSuffixes ? look.twoSuffixes(first, false, null, cflag) : null);
              const sfx = look.suffix;
              if (rv && sfx && (has(sfx.cont, compoundForbid) || has(sfx.cont, end))) rv = null;
            }
            if (rv) checkedPrefix = true;
            else if (wordnum === 0 && begin !== null) {
              rv =
                look.suffixed(first, false, null, null, begin, BEGIN) ??
                (opts.moreSuffixes ? look.twoSuffixes(first, false, null, begin) : null) ??
                look.prefixed(first, BEGIN, begin);
              if (rv) checkedPrefix = true;
            } else if (wordnum > 0 && middle !== null) {
              rv =
                look.suffixed(first, false, null, null, middle, BEGIN) ??
                (opts.moreSuffixes ? look.twoSuffixes(first, false, null, middle) : null) ??
                look.prefixed(first, BEGIN, middle);
              if (rv) checkedPrefix = true;
            }
          } else if (has(rv.flags, forbidden) || has(rv.flags, needAffix)) {
            break attempt;
          }
          const pfx = look.prefix;
          const sfx = look.suffix;
          const affixHas = (flag: string | null) => (pfx !== null && has(pfx.cont, flag)) || (sfx !== null && has(sfx.cont, flag));
          if (rv && affixHas(compoundForbid)) rv = null;
          if (rv && !checkedPrefix && end !== null && affixHas(end)) rv = null;
          if (rv && !checkedPrefix && wordnum === 0 && middle !== null && affixHas(middle)) rv = null;
          if (rv && has(rv.flags, forbidden)) return null;
          if (rv && has(rv.flags, compoundRoot)) wordnum++;

          const firstOk =
            rv !== null &&
            (checkedPrefix ||
              (words !== null && words[wnum] != null) ||
              has(rv.flags, cflag) ||
              (oldwordnum === 0 && has(rv.flags, begin)) ||
              (oldwordnum > 0 && has(rv.flags, middle))) &&
            !(opts.checkTriple && !words && i < len && this.triple(word, i)) &&
            !(opts.checkCase && !words && i < len && this.caseBoundary(word, i));
          if (!firstOk || rv === null) break attempt;

          if (this.hungarian) {
            numsyllable += this.syllables(first);
            numsyllable -= look.suffixAppend !== null ? this.syllables(look.suffixAppend) + look.suffixExtra : look.suffixExtra;
            if (pfx && this.syllables(pfx.add) > 1) wordnum++;
          }
          const rvFirst: Entry = rv;

          do {
            if (opts.simplifiedTriple) {
              if (striple) {
                checkedStriple = true;
                i--;
              } else if (i > 2 && isAscii(word[i - 1]) && word[i - 1] === word[i - 2]) {
                striple = true;
              }
            }
            const second = word.slice(i);
            rv = null;
            const secondSets = look.words.get(second);
            if (secondSets) {
              for (let h = 0; h < secondSets.length && rv === null; h++) {
                const set = secondSets[h];
                if (has(set, needAffix)) continue;
                const ok =
                  (!words && (has(set, cflag) || has(set, end))) ||
                  (opts.rules.length > 0 && words !== null && this.ruleFits(words, wnum + 1, set, true));
                if (ok) rv = { word: second, flags: set, homonym: h };
              }
            }
            if (rv && has(rv.flags, forceUcase) && !capitalised) rv = null;
            if (rv && words && words[wnum + 1] != null) return rvFirst;
            const oldnumsyllable2 = numsyllable;
            const oldwordnum2 = wordnum;
            if (rv && this.hungarian && has(rv.flags, this.huFlags.I) && !has(rv.flags, this.huFlags.J)) numsyllable--;
            if (rv && has(rv.flags, compoundRoot)) wordnum++;
            if (rv && has(rv.flags, forbidden)) return null;
            if (
              rv &&
              (has(rv.flags, cflag) || has(rv.flags, end)) &&
              (wordMaxOk(wordnum) || (opts.maxSyllable !== 0 && numsyllable + this.syllables(rv.word) <= opts.maxSyllable)) &&
              (opts.patterns.length === 0 || (i < len && !this.forbiddenBoundary(word, i, rvFirst, rv))) &&
              (!opts.checkDup || !sameEntry(rv, rvFirst))
            ) {
              return this.refused(word) ? null : rvFirst;
            }
            numsyllable = oldnumsyllable2;
            wordnum = oldwordnum2;

            look.forgetSuffix();
            rv = cflag !== null && !onlyRule && i < len ? look.affixed(second, cflag, END) : null;
            if (!rv && end !== null && !onlyRule) {
              look.forgetAffixes();
              if (i < len) rv = look.affixed(second, end, END);
            }
            if (!rv && opts.rules.length > 0 && words) {
              if (i < len) rv = look.affixed(second, null, END);
              if (rv && this.ruleFits(words, wnum + 1, rv.flags, true)) return rvFirst;
              rv = null;
            }
            if (rv && opts.patterns.length > 0 && this.forbiddenBoundary(word, i, rvFirst, rv)) rv = null;
            const pfx2 = look.prefix;
            const sfx2 = look.suffix;
            if (rv && ((pfx2 !== null && has(pfx2.cont, compoundForbid)) || (sfx2 !== null && has(sfx2.cont, compoundForbid)))) rv = null;
            if (rv && has(rv.flags, forceUcase) && !capitalised) rv = null;
            if (rv && has(rv.flags, forbidden)) return null;
            if (this.hungarian) {
              if (i < len) numsyllable += this.syllables(second);
              numsyllable -= look.suffixAppend !== null ? this.syllables(look.suffixAppend) + look.suffixExtra : look.suffixExtra;
              if (pfx2 && this.syllables(pfx2.add) > 1) wordnum++;
              if (opts.syllableNum !== '' && look.suffixFlag !== null) {
                if (look.suffixFlag === this.huFlags.c) numsyllable += 2;
                else if (look.suffixFlag === this.huFlags.J) numsyllable += 1;
                else if (look.suffixFlag === this.huFlags.I && rv && has(rv.flags, this.huFlags.J)) numsyllable += 1;
              }
            }
            if (rv && has(rv.flags, compoundRoot)) wordnum++;
            if (
              rv &&
              (wordMaxOk(wordnum) || (opts.maxSyllable !== 0 && numsyllable <= opts.maxSyllable)) &&
              (!opts.checkDup || !sameEntry(rv, rvFirst))
            ) {
              return this.refused(word) ? null : rvFirst;
            }
            numsyllable = oldnumsyllable2;
            wordnum = oldwordnum2;

            // The rest may itself be a compound.
            rv = wordnum + 2 < MAX_WORDS ? this.compound(second, wordnum + 1, numsyllable, wnum + 1, words, rwords, capitalised) : null;
            if (rv && opts.patterns.length > 0 && this.forbiddenBoundary(word, i, rvFirst, rv)) rv = null;
            if (rv) {
              if (this.wordPair(word)) return null;
              if (opts.checkRep || forbidden !== null) {
                if (opts.checkRep && this.repLike(word)) return null;
                if (word.startsWith(rv.word, i)) {
                  const head2 = word.slice(0, i + rv.word.length);
                  if ((opts.checkRep && this.repLike(head2)) || this.wordPair(head2)) continue;
                  if (forbidden !== null) {
                    const whole = look.first(word) ?? look.affixed(word);
                    if (whole && has(whole.flags, forbidden) && whole.word.startsWith(head2)) return null;
                  }
                }
              }
              return rvFirst;
            }
          } while (striple && !checkedStriple);
          if (checkedStriple) {
            i++;
            checkedStriple = false;
            striple = false;
          }
        }
        wordnum = oldwordnum;
        numsyllable = oldnumsyllable;
        if (opts.rules.length > 0 && oldwordnum === 0 && !onlyRule) {
          onlyRule = true;
          continue;
        }
        break;
      }
    }
    return null;
  }
}
