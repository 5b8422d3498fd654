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
}

export interface AffixData {
  readonly flags: FlagTable;
  readonly special: SpecialFlags;
  readonly compoundMin: number;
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
  };
  let compoundMin = 3;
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
        special.compoundBegin = flags.single(fields[1]);
        break;
      case 'COMPOUNDMIDDLE':
        special.compoundMiddle = flags.single(fields[1]);
        break;
      case 'COMPOUNDEND':
        special.compoundEnd = flags.single(fields[1]);
        break;
      case 'COMPOUNDMIN': {
        const n = Number.parseInt(fields[1] ?? '', 10);
        compoundMin = Number.isFinite(n) ? Math.max(1, n) : 3;
        break;
      }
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
  return { flags, special, compoundMin, ignore, iconv, rep, tryChars, suffixes, prefixes, maxSuffix, maxPrefix };
}
