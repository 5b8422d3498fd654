// Reading a Hunspell affix file (.aff) in two passes: the first finds the flag mode, the
// second reads aliases, special flags, conversions and the affix rules with it. Lines that
// make no sense are skipped, so a damaged file loads as far as it is sound.

import { FlagTable, flagModeOf } from './flags';

export interface AffixRule {
  /** Internal code of the rule's flag. */
  readonly flag: string;
  readonly strip: string;
  readonly add: string;
  /** Test of the stem, anchored at its end (suffix) or start (prefix); null means none. */
  readonly condition: RegExp | null;
  /** The condition as the file writes it. */
  readonly conditionText: string;
  readonly cross: boolean;
  /** Internal codes of the continuation flags. */
  readonly cont: string;
}

export interface SpecialFlags {
  needAffix: string | null;
  forbidden: string | null;
  onlyInCompound: string | null;
  compound: string | null;
  compoundBegin: string | null;
  compoundMiddle: string | null;
  compoundEnd: string | null;
  /** On an affix: the affixed form may stand inside a compound. */
  compoundPermit: string | null;
  /** On a word or an affix: never part of a compound. */
  compoundForbid: string | null;
  /** On a word: it is a compound already, so it counts as two words. */
  compoundRoot: string | null;
  /** On a word: a compound ending with it must be written with a capital. */
  forceUcase: string | null;
  /** On a word: accepted only in the letter case of the word file. */
  keepCase: string | null;
  /** On affixes: a prefix with it needs a suffix with it, and the other way round. */
  circumfix: string | null;
}

/** One element of a compound rule: a flag, alone or followed by `*` or `?`. */
export interface RuleToken {
  readonly flag: string;
  readonly repeat: '' | '*' | '?';
}

/** A boundary forbidden in compounds: the first part ends with `end`, the next begins with `begin`. */
export interface CompoundPattern {
  readonly end: string;
  readonly begin: string;
  readonly endFlag: string | null;
  readonly beginFlag: string | null;
}

export interface CompoundOptions {
  /** Least characters of a part. */
  readonly min: number;
  /** Most words in a compound, or 0 for no limit. */
  readonly wordMax: number;
  /** With `wordMax`: longer compounds pass while their vowels stay within this number. */
  readonly maxSyllable: number;
  readonly vowels: string;
  readonly syllableNum: string;
  readonly rules: ReadonlyArray<readonly RuleToken[]>;
  /** Every flag named by a compound rule. */
  readonly ruleFlags: string;
  readonly checkDup: boolean;
  readonly checkRep: boolean;
  readonly checkCase: boolean;
  readonly checkTriple: boolean;
  readonly simplifiedTriple: boolean;
  readonly moreSuffixes: boolean;
  readonly patterns: readonly CompoundPattern[];
}

export interface AffixData {
  readonly flags: FlagTable;
  readonly special: SpecialFlags;
  readonly compound: CompoundOptions;
  /** Language code of the `LANG` line (Hungarian has rules of its own). */
  readonly lang: string;
  /** An affix may take away the whole word. */
  readonly fullStrip: boolean;
  /** `ß` is written `SS` in capitals. */
  readonly checkSharps: boolean;
  /** Break points of words; `^` ties one to the start, `$` to the end. */
  readonly breaks: readonly string[];
  /** Characters removed from words and affix texts. */
  readonly ignore: string;
  /** Input conversions, applied longest match first. */
  readonly iconv: ReadonlyArray<readonly [string, string]>;
  /** Suggestion replacements; `_` already turned into a space. */
  readonly rep: ReadonlyArray<readonly [string, string]>;
  readonly tryChars: string;
  /** Suffix and prefix rules indexed by the text they add. */
  readonly suffixes: ReadonlyMap<string, readonly AffixRule[]>;
  readonly prefixes: ReadonlyMap<string, readonly AffixRule[]>;
  readonly maxSuffix: number;
  readonly maxPrefix: number;
}

const REGEX_SPECIAL = /[\\^$.*+?()[\]{}|/]/;

/** The pattern of a condition, without anchors, or null when it restricts nothing. */
export function conditionPattern(condition: string): string | null {
  if (condition === '' || condition === '.') return null;
  let pattern = '';
  let inClass = false;
  for (const ch of condition) {
    if (inClass) {
      pattern += ch;
      if (ch === ']') inClass = false;
    } else if (ch === '[') {
      pattern += ch;
      inClass = true;
    } else if (ch === '.') {
      pattern += '.';
    } else {
      pattern += REGEX_SPECIAL.test(ch) ? `\\${ch}` : ch;
    }
  }
  return pattern;
}

const conditionCache = new Map<string, RegExp | null>();

/** The compiled condition of a rule; one that does not compile restricts nothing. */
export function compileCondition(condition: string, kind: 'SFX' | 'PFX'): RegExp | null {
  const key = `${kind}\u0000${condition}`;
  const cached = conditionCache.get(key);
  if (cached !== undefined) return cached;
  const pattern = conditionPattern(condition);
  let compiled: RegExp | null = null;
  if (pattern !== null) {
    try {
      compiled = new RegExp(kind === 'SFX' ? `(?:${pattern})$` : `^(?:${pattern})`, 'u');
    } catch {
      compiled = null;
    }
  }
  if (conditionCache.size > 20000) conditionCache.clear();
  conditionCache.set(key, compiled);
  return compiled;
}

function stripComment(line: string): string {
  if (line.startsWith('#')) return '';
  const hash = line.search(/\s#/);
  return hash >= 0 ? line.slice(0, hash) : line;
}

function removeChars(text: string, chars: string): string {
  if (chars === '' || text === '') return text;
  let out = '';
  for (const ch of text) if (!chars.includes(ch)) out += ch;
  return out;
}

/** A compound rule such as `n*1t` or, with long and numeric flags, `(aa)(bb)*`. */
function parseCompoundRule(text: string, flags: FlagTable): RuleToken[] {
  const tokens: Array<{ flag: string; repeat: '' | '*' | '?' }> = [];
  const chars = Array.from(text);
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    if (ch === '*' || ch === '?') {
      const last = tokens.at(-1);
      if (last) last.repeat = ch;
      continue;
    }
    let name = ch;
    if (ch === '(') {
      const close = chars.indexOf(')', i);
      if (close < 0) break;
      name = chars.slice(i + 1, close).join('');
      i = close;
    }
    const [flag] = ch === '(' ? [name] : flags.split(name);
    if (flag !== undefined) tokens.push({ flag: flags.code(flag), repeat: '' });
  }
  return tokens;
}

/** One side of a compound pattern: the text, and a flag after `/` its word must carry. */
function parseCompoundPattern(end: string, begin: string, flags: FlagTable): CompoundPattern {
  const side = (field: string): [string, string | null] => {
    const slash = field.indexOf('/');
    if (slash < 0) return [field, null];
    return [field.slice(0, slash), flags.single(field.slice(slash + 1))];
  };
  const [endText, endFlag] = side(end);
  const [beginText, beginFlag] = side(begin);
  return { end: endText, begin: beginText, endFlag, beginFlag };
}

/** Reads the text of an affix file. Never throws: unknown or broken lines are skipped. */
export function parseAffix(text: string): AffixData {
  const lines = text.split(/\r\n|\n|\r/);

  let flagValue: string | undefined;
  for (const line of lines) {
    const m = /^FLAG\s+(\S+)/.exec(line);
    if (m) {
      flagValue = m[1];
      break;
    }
  }
  const flags = new FlagTable(flagModeOf(flagValue));

  const special: SpecialFlags = {
    needAffix: null,
    forbidden: null,
    onlyInCompound: null,
    compound: null,
    compoundBegin: null,
    compoundMiddle: null,
    compoundEnd: null,
    compoundPermit: null,
    compoundForbid: null,
    compoundRoot: null,
    forceUcase: null,
    keepCase: null,
    circumfix: null,
  };
  let compoundMin = 3;
  let wordMax = 0;
  let maxSyllable = 0;
  let vowels = '';
  let syllableNum = '';
  const compoundRules: RuleToken[][] = [];
  const patterns: CompoundPattern[] = [];
  const switches = new Set<string>();
  let lang = '';
  let breaks: string[] | null = null;
  const counted = new Set<string>();
  /** True for the first line of a table, which only gives its length. */
  const isCountLine = (key: string, fields: string[]): boolean => {
    if (counted.has(key)) return false;
    counted.add(key);
    return fields.length === 2 && /^\d+$/.test(fields[1]);
  };
  let ignore = '';
  let tryChars = '';
  const iconv: Array<[string, string]> = [];
  const rep: Array<[string, string]> = [];
  const rules: Array<{ kind: 'SFX' | 'PFX'; fields: string[] }> = [];
  const headers = new Map<string, boolean>();
  let aliasHeaderSeen = false;
  let iconvHeaderSeen = false;
  let repHeaderSeen = false;

  for (const raw of lines) {
    const line = stripComment(raw).trim();
    if (line === '') continue;
    const fields = line.split(/\s+/);
    const key = fields[0];
    switch (key) {
      case 'AF':
        if (!aliasHeaderSeen) {
          aliasHeaderSeen = true;
        } else if (fields[1] !== undefined) {
          flags.aliases.push(flags.parseFlags(fields[1]));
        }
        break;
      case 'NEEDAFFIX':
      case 'PSEUDOROOT':
        special.needAffix = flags.single(fields[1]);
        break;
      case 'FORBIDDENWORD':
        special.forbidden = flags.single(fields[1]);
        break;
      case 'ONLYINCOMPOUND':
        special.onlyInCompound = flags.single(fields[1]);
        break;
      case 'COMPOUNDFLAG':
        special.compound = flags.single(fields[1]);
        break;
      case 'COMPOUNDBEGIN':
      case 'COMPOUNDFIRST':
        special.compoundBegin = flags.single(fields[1]);
        break;
      case 'COMPOUNDMIDDLE':
        special.compoundMiddle = flags.single(fields[1]);
        break;
      case 'COMPOUNDEND':
      case 'COMPOUNDLAST':
        special.compoundEnd = flags.single(fields[1]);
        break;
      case 'COMPOUNDPERMITFLAG':
        special.compoundPermit = flags.single(fields[1]);
        break;
      case 'COMPOUNDFORBIDFLAG':
        special.compoundForbid = flags.single(fields[1]);
        break;
      case 'COMPOUNDROOT':
        special.compoundRoot = flags.single(fields[1]);
        break;
      case 'FORCEUCASE':
        special.forceUcase = flags.single(fields[1]);
        break;
      case 'KEEPCASE':
        special.keepCase = flags.single(fields[1]);
        break;
      case 'CIRCUMFIX':
        special.circumfix = flags.single(fields[1]);
        break;
      case 'COMPOUNDMIN': {
        const n = Number.parseInt(fields[1] ?? '', 10);
        compoundMin = Number.isFinite(n) ? Math.max(1, n) : 3;
        break;
      }
      case 'COMPOUNDWORDMAX': {
        const n = Number.parseInt(fields[1] ?? '', 10);
        wordMax = Number.isFinite(n) && n > 0 ? n : 0;
        break;
      }
      case 'COMPOUNDSYLLABLE': {
        const n = Number.parseInt(fields[1] ?? '', 10);
        maxSyllable = Number.isFinite(n) && n > 0 ? n : 0;
        vowels = fields[2] ?? 'AEIOUaeiou';
        break;
      }
      case 'SYLLABLENUM':
        syllableNum = flags.parse(fields[1] ?? '');
        break;
      case 'COMPOUNDRULE':
        if (!isCountLine(key, fields) && fields[1] !== undefined) compoundRules.push(parseCompoundRule(fields[1], flags));
        break;
      case 'CHECKCOMPOUNDPATTERN':
        // Patterns with a replacement (a third field) describe simplified spellings: not read.
        if (!isCountLine(key, fields) && fields.length === 3) patterns.push(parseCompoundPattern(fields[1], fields[2], flags));
        break;
      case 'CHECKCOMPOUNDDUP':
      case 'CHECKCOMPOUNDREP':
      case 'CHECKCOMPOUNDCASE':
      case 'CHECKCOMPOUNDTRIPLE':
      case 'SIMPLIFIEDTRIPLE':
      case 'COMPOUNDMORESUFFIXES':
      case 'FULLSTRIP':
      case 'CHECKSHARPS':
        switches.add(key);
        break;
      case 'LANG':
        lang = fields[1] ?? '';
        break;
      case 'BREAK':
        breaks ??= [];
        if (!isCountLine(key, fields) && fields[1] !== undefined) breaks.push(fields[1]);
        break;
      case 'IGNORE':
        ignore = fields[1] ?? '';
        break;
      case 'TRY':
        tryChars = fields[1] ?? '';
        break;
      case 'ICONV':
        // The first line only gives the count.
        if (fields.length === 2 && !iconvHeaderSeen && /^\d+$/.test(fields[1])) iconvHeaderSeen = true;
        else if (fields.length >= 3) iconv.push([fields[1], fields[2]]);
        break;
      case 'REP':
        if (fields.length === 2 && !repHeaderSeen && /^\d+$/.test(fields[1])) repHeaderSeen = true;
        else if (fields.length >= 3) rep.push([fields[1].replaceAll('_', ' '), fields[2].replaceAll('_', ' ')]);
        break;
      case 'SFX':
      case 'PFX': {
        if (fields.length < 4) break;
        const headerKey = `${key} ${fields[1]}`;
        if (fields.length === 4 && /^[YN]$/.test(fields[2]) && /^\d+$/.test(fields[3]) && !headers.has(headerKey)) {
          headers.set(headerKey, fields[2] === 'Y');
        } else {
          rules.push({ kind: key, fields });
        }
        break;
      }
      default:
        break;
    }
  }

  const suffixes = new Map<string, AffixRule[]>();
  const prefixes = new Map<string, AffixRule[]>();
  let maxSuffix = 0;
  let maxPrefix = 0;
  for (const { kind, fields } of rules) {
    const [, flagField, stripField, addField, conditionField] = fields;
    const flagCode = flags.single(flagField);
    if (flagCode === null) continue;
    const slash = addField.indexOf('/');
    let add = slash >= 0 ? addField.slice(0, slash) : addField;
    const cont = slash >= 0 ? flags.parse(addField.slice(slash + 1)) : '';
    if (add === '0') add = '';
    add = removeChars(add, ignore);
    const strip = stripField === '0' ? '' : stripField;
    const rule: AffixRule = {
      flag: flagCode,
      strip,
      add,
      condition: compileCondition(conditionField ?? '.', kind),
      conditionText: conditionField ?? '.',
      cross: headers.get(`${kind} ${flagField}`) ?? false,
      cont,
    };
    const index = kind === 'SFX' ? suffixes : prefixes;
    const list = index.get(add);
    if (list) list.push(rule);
    else index.set(add, [rule]);
    if (kind === 'SFX') maxSuffix = Math.max(maxSuffix, add.length);
    else maxPrefix = Math.max(maxPrefix, add.length);
  }

  iconv.sort((a, b) => b[0].length - a[0].length);
  const compound: CompoundOptions = {
    min: compoundMin,
    wordMax,
    maxSyllable,
    vowels,
    syllableNum,
    rules: compoundRules,
    ruleFlags: [...new Set(compoundRules.flatMap((rule) => rule.map((token) => token.flag)))].join(''),
    checkDup: switches.has('CHECKCOMPOUNDDUP'),
    checkRep: switches.has('CHECKCOMPOUNDREP'),
    checkCase: switches.has('CHECKCOMPOUNDCASE'),
    checkTriple: switches.has('CHECKCOMPOUNDTRIPLE'),
    simplifiedTriple: switches.has('SIMPLIFIEDTRIPLE'),
    moreSuffixes: switches.has('COMPOUNDMORESUFFIXES'),
    patterns,
  };
  return {
    flags,
    special,
    compound,
    lang,
    fullStrip: switches.has('FULLSTRIP'),
    checkSharps: switches.has('CHECKSHARPS'),
    breaks: breaks ?? ['-', '^-', '-$'],
    ignore,
    iconv,
    rep,
    tryChars,
    suffixes,
    prefixes,
    maxSuffix,
    maxPrefix,
  };
}
