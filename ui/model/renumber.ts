// Chapter titles that begin with their chapter number ("Capitolo 3", "Terzo capitolo",
// "III. Risultati", "第三章") follow the chapter when chapters are added, removed, moved or
// switched between numbered and unnumbered.

import { baseLanguage } from './labels';
import type { Chapter } from './types';

/** Ordinals 1 to 20 (index 0 is 1) of the languages that write them before the chapter word. */
const ordinalTable: Record<string, string[]> = {
  it: [
    'primo',
    'secondo',
    'terzo',
    'quarto',
    'quinto',
    'sesto',
    'settimo',
    'ottavo',
    'nono',
    'decimo',
    'undicesimo',
    'dodicesimo',
    'tredicesimo',
    'quattordicesimo',
    'quindicesimo',
    'sedicesimo',
    'diciassettesimo',
    'diciottesimo',
    'diciannovesimo',
    'ventesimo',
  ],
  en: [
    'first',
    'second',
    'third',
    'fourth',
    'fifth',
    'sixth',
    'seventh',
    'eighth',
    'ninth',
    'tenth',
    'eleventh',
    'twelfth',
    'thirteenth',
    'fourteenth',
    'fifteenth',
    'sixteenth',
    'seventeenth',
    'eighteenth',
    'nineteenth',
    'twentieth',
  ],
  de: [
    'erstes',
    'zweites',
    'drittes',
    'viertes',
    'fünftes',
    'sechstes',
    'siebtes',
    'achtes',
    'neuntes',
    'zehntes',
    'elftes',
    'zwölftes',
    'dreizehntes',
    'vierzehntes',
    'fünfzehntes',
    'sechzehntes',
    'siebzehntes',
    'achtzehntes',
    'neunzehntes',
    'zwanzigstes',
  ],
  es: [
    'primer',
    'segundo',
    'tercer',
    'cuarto',
    'quinto',
    'sexto',
    'séptimo',
    'octavo',
    'noveno',
    'décimo',
    'undécimo',
    'duodécimo',
    'decimotercer',
    'decimocuarto',
    'decimoquinto',
    'decimosexto',
    'decimoséptimo',
    'decimoctavo',
    'decimonoveno',
    'vigésimo',
  ],
  fr: [
    'premier',
    'deuxième',
    'troisième',
    'quatrième',
    'cinquième',
    'sixième',
    'septième',
    'huitième',
    'neuvième',
    'dixième',
    'onzième',
    'douzième',
    'treizième',
    'quatorzième',
    'quinzième',
    'seizième',
    'dix-septième',
    'dix-huitième',
    'dix-neuvième',
    'vingtième',
  ],
  pt: [
    'primeiro',
    'segundo',
    'terceiro',
    'quarto',
    'quinto',
    'sexto',
    'sétimo',
    'oitavo',
    'nono',
    'décimo',
    'décimo primeiro',
    'décimo segundo',
    'décimo terceiro',
    'décimo quarto',
    'décimo quinto',
    'décimo sexto',
    'décimo sétimo',
    'décimo oitavo',
    'décimo nono',
    'vigésimo',
  ],
  ru: [
    'первая',
    'вторая',
    'третья',
    'четвёртая',
    'пятая',
    'шестая',
    'седьмая',
    'восьмая',
    'девятая',
    'десятая',
    'одиннадцатая',
    'двенадцатая',
    'тринадцатая',
    'четырнадцатая',
    'пятнадцатая',
    'шестнадцатая',
    'семнадцатая',
    'восемнадцатая',
    'девятнадцатая',
    'двадцатая',
  ],
};

/** Further spellings read as ordinals (but never written by rule 1). */
const extraReadings: Record<string, Record<string, number>> = {
  es: { primero: 1, tercero: 3 },
  ru: { четвертая: 4 },
};

const chapterWords: Record<string, string> = {
  it: 'capitolo',
  en: 'chapter',
  de: 'kapitel',
  es: 'capítulo',
  pt: 'capítulo',
  fr: 'chapitre',
  ru: 'глава',
  ar: 'الفصل',
};

const hanNumerals = [
  '一',
  '二',
  '三',
  '四',
  '五',
  '六',
  '七',
  '八',
  '九',
  '十',
  '十一',
  '十二',
  '十三',
  '十四',
  '十五',
  '十六',
  '十七',
  '十八',
  '十九',
  '二十',
];

/** The ordinal of `n` (1–20) in a language, or null. */
export function ordinal(n: number, lang: string): string | null {
  const table = ordinalTable[baseLanguage(lang)];
  return table && n >= 1 && n <= 20 ? table[n - 1] : null;
}

/** The number an ordinal word stands for in a language, or null. */
export function readOrdinal(word: string, lang: string): number | null {
  const base = baseLanguage(lang);
  const normal = word.toLowerCase().replace(/\s+/g, ' ').trim();
  const table = ordinalTable[base];
  if (!table) return null;
  const index = table.indexOf(normal);
  if (index >= 0) return index + 1;
  return extraReadings[base]?.[normal] ?? null;
}

/** Roman numeral of a positive number, written greedily with X, IX, V, IV and I. */
export function toRoman(n: number): string {
  let rest = n;
  let out = '';
  for (const [value, symbol] of [
    [10, 'X'],
    [9, 'IX'],
    [5, 'V'],
    [4, 'IV'],
    [1, 'I'],
  ] as const) {
    while (rest >= value) {
      out += symbol;
      rest -= value;
    }
  }
  return out;
}

/** Value of a Roman numeral between 1 and 39 (either case), or null. */
export function readRoman(text: string): number | null {
  const upper = text.toUpperCase();
  for (let n = 1; n <= 39; n++) if (toRoman(n) === upper) return n;
  return null;
}

/** Gives `replacement` the case of `original`: all upper case, an initial capital, or as is. */
function matchCase(original: string, replacement: string): string {
  const hasLetters = original.toLowerCase() !== original.toUpperCase();
  if (!hasLetters) return replacement;
  if (original === original.toUpperCase() && original !== original.toLowerCase()) return replacement.toUpperCase();
  const first = original.charAt(0);
  if (first !== first.toLowerCase()) return replacement.charAt(0).toUpperCase() + replacement.slice(1);
  return replacement.toLowerCase();
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Replaces a number token (digits or Roman numeral) equal to `from` by `to`, else null. */
function replaceNumberToken(token: string, from: number, to: number): string | null {
  if (/^\d+$/.test(token)) return Number(token) === from ? String(to) : null;
  const roman = readRoman(token);
  if (roman !== null) return roman === from ? matchCase(token, toRoman(to)) : null;
  return null;
}

function ruleOrdinalBeforeWord(title: string, from: number, to: number, lang: string): string | null {
  const word = chapterWords[lang];
  if (!word || !ordinalTable[lang]) return null;
  const pattern = new RegExp(`^(\\s*)([\\p{L}-]+(?:\\s+[\\p{L}-]+)?)(\\s+${escape(word)})(?!\\p{L})`, 'iu');
  const match = pattern.exec(title);
  if (!match) return null;
  const newOrdinal = ordinal(to, lang);
  if (readOrdinal(match[2], lang) !== from || !newOrdinal) return null;
  return match[1] + matchCase(match[2], newOrdinal) + title.slice(match[1].length + match[2].length);
}

function ruleWordBeforeNumber(title: string, from: number, to: number, lang: string): string | null {
  const word = chapterWords[lang];
  if (!word) return null;
  const pattern = new RegExp(`^(\\s*${escape(word)}\\s+)(\\d+|[IVXLC]+|[\\p{L}-]+)(?!\\p{L})`, 'iu');
  const match = pattern.exec(title);
  if (!match) return null;
  const token = match[2];
  let replacement = replaceNumberToken(token, from, to);
  if (replacement === null && !/^\d+$/.test(token) && readRoman(token) === null && readOrdinal(token, lang) === from) {
    let written = ordinal(to, lang);
    if (lang === 'es' && to === 1) written = 'primero';
    if (lang === 'es' && to === 3) written = 'tercero';
    replacement = written ? matchCase(token, written) : null;
  }
  if (replacement === null) return null;
  return match[1] + replacement + title.slice(match[0].length);
}

function ruleHanForm(title: string, from: number, to: number): string | null {
  const match = /^(\s*第)(\d+|[一二三四五六七八九十]+)(章)/u.exec(title);
  if (!match) return null;
  const token = match[2];
  let replacement: string | null = null;
  if (/^\d+$/.test(token)) {
    if (Number(token) === from) replacement = String(to);
  } else if (hanNumerals.indexOf(token) + 1 === from) {
    replacement = to >= 1 && to <= 20 ? hanNumerals[to - 1] : String(to);
  }
  if (replacement === null) return null;
  return match[1] + replacement + title.slice(match[1].length + token.length);
}

function ruleBareNumber(title: string, from: number, to: number): string | null {
  const match = /^(\s*)(\d+|[IVXLC]+)(\s*[.)\-–—:]\s+|\.\s*)/u.exec(title);
  if (!match) return null;
  const replacement = replaceNumberToken(match[2], from, to);
  if (replacement === null) return null;
  return match[1] + replacement + title.slice(match[1].length + match[2].length);
}

/**
 * Rewrites a title that begins with chapter number `from` so that it begins with `to`;
 * answers the title unchanged when it does not begin with that number.
 */
export function renumberTitle(title: string, from: number, to: number, lang: string): string {
  const base = baseLanguage(lang);
  return (
    ruleOrdinalBeforeWord(title, from, to, base) ??
    ruleWordBeforeNumber(title, from, to, base) ??
    ruleHanForm(title, from, to) ??
    ruleBareNumber(title, from, to) ??
    title
  );
}

/** Chapter numbers by id: numbered chapters 1…n in order, unnumbered 0. */
export function chapterNumbers(chapters: readonly Chapter[]): Map<string, number> {
  const numbers = new Map<string, number>();
  let counter = 0;
  for (const chapter of chapters) numbers.set(chapter.id, chapter.numbered === false ? 0 : ++counter);
  return numbers;
}

/**
 * Retitles the chapters of `after` whose number differs from their number in `before`.
 * The primary title follows the rules of the primary language, each translated title
 * those of its own language. A chapter that became unnumbered keeps its titles.
 */
export function renumberChapterTitles(before: readonly Chapter[], after: Chapter[], primaryLang: string): Chapter[] {
  const oldNumbers = chapterNumbers(before);
  const newNumbers = chapterNumbers(after);
  return after.map((chapter) => {
    const from = oldNumbers.get(chapter.id);
    const to = newNumbers.get(chapter.id) ?? 0;
    if (from === undefined || from === to || to === 0) return chapter;
    const title = renumberTitle(chapter.title ?? '', from, to, primaryLang);
    let translations = chapter.translations;
    if (translations) {
      let changed = false;
      const next: typeof translations = {};
      for (const [lang, translation] of Object.entries(translations)) {
        if (translation && typeof translation.title === 'string') {
          const renamed = renumberTitle(translation.title, from, to, lang);
          if (renamed !== translation.title) {
            next[lang] = { ...translation, title: renamed };
            changed = true;
            continue;
          }
        }
        next[lang] = translation;
      }
      if (changed) translations = next;
    }
    if (title === chapter.title && translations === chapter.translations) return chapter;
    return { ...chapter, title, translations };
  });
}
