// Interface texts are looked up by their Italian wording. The current language's table
// maps an Italian text to its translation; Italian needs no table, and a text the table
// lacks is shown in Italian. The language store installs the table with `installTranslations`.

export type TextValues = Record<string, string | number>;

/** The forms of a count, one per plural category of the language ("one", "few", "many", "other"…). */
export type PluralForms = Readonly<Partial<Record<Intl.LDMLPluralRule, string>>>;

/**
 * A translation table: Italian text → translated text. A count's entry (see `tp`) may instead
 * give one form per plural category, for languages with more than singular and plural.
 */
export type TranslationTable = Readonly<Record<string, string | PluralForms>>;

const placeholder = /\{([^{}]+)\}/g;

const noTable: TranslationTable = Object.freeze({});

let active: { table: TranslationTable; locale: string } = { table: noTable, locale: 'it-IT' };

/** Fills `{name}` placeholders whose name is a key of `values`; others stay as written. */
export function fillPlaceholders(text: string, values?: TextValues): string {
  if (!values) return text;
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

/**
 * The interface text for an Italian key, in the current interface language. A count's key
 * ("{n} parola|{n} parole") with a number for `n` takes the form for that number (see `tp`).
 */
export function t(text: string, values?: TextValues): string {
  if (text.includes('|') && typeof values?.n === 'number') {
    const { n, ...others } = values;
    return tp(text, n, others);
  }
  // A count shown without its number: the plural, "{n}" left as is. Other texts (an error
  // message passed along) may hold a "|" of their own and stay whole.
  if (text.includes('|') && text.includes('{n}')) return fillPlaceholders(countForm(text, 'other', 'other'), values);
  const translated = Object.prototype.hasOwnProperty.call(active.table, text) ? active.table[text] : '';
  return fillPlaceholders(typeof translated === 'string' && translated !== '' ? translated : text, values);
}

/** The form of "one|other" forms for a plural category; a single form serves every number. */
function pickForm(forms: string, category: Intl.LDMLPluralRule): string {
  const list = forms.split('|');
  return category === 'one' ? list[0] : list[list.length - 1];
}

/**
 * A count in the current interface language. `forms` is the Italian key: singular and plural
 * separated by "|" ("{n} parola|{n} parole"); `{n}` shows `n` formatted for the language unless
 * `values` gives it. The table's entry is either such a pair (or a single form, for languages
 * without plurals) or an object with a form per plural category; missing, the Italian forms.
 */
export function tp(forms: string, n: number, values?: TextValues): string {
  const text = countForm(forms, pluralRules(active.locale).select(n), pluralRules('it').select(n));
  return fillPlaceholders(text, { n: numberFormat(active.locale).format(n), ...values });
}

// Counts are shown in every chapter row on each render: build the formatters once per locale.
const pluralRulesByLocale = new Map<string, Intl.PluralRules>();
const numberFormatByLocale = new Map<string, Intl.NumberFormat>();

function pluralRules(locale: string): Intl.PluralRules {
  let rules = pluralRulesByLocale.get(locale);
  if (!rules) pluralRulesByLocale.set(locale, (rules = new Intl.PluralRules(locale)));
  return rules;
}

function numberFormat(locale: string): Intl.NumberFormat {
  let format = numberFormatByLocale.get(locale);
  if (!format) numberFormatByLocale.set(locale, (format = new Intl.NumberFormat(locale)));
  return format;
}

/** The current table's form of a count for a category; the Italian one (by `italian`) without an entry. */
function countForm(forms: string, category: Intl.LDMLPluralRule, italian: Intl.LDMLPluralRule | string): string {
  const entry = Object.prototype.hasOwnProperty.call(active.table, forms) ? active.table[forms] : undefined;
  let text = '';
  if (typeof entry === 'string') text = entry === '' ? '' : pickForm(entry, category);
  else if (entry && typeof entry === 'object') text = entry[category] ?? entry.other ?? '';
  return text === '' ? pickForm(forms, italian === 'one' ? 'one' : 'other') : text;
}

/** Marks a text defined outside components as an interface key; `t` translates it where shown. */
export function markText<T extends string>(text: T): T {
  return text;
}

/** Locale used to format dates, times and numbers for the interface. */
export function dateLocale(): string {
  return active.locale;
}

/**
 * Makes `table` the one `t` reads and `locale` the one `dateLocale` answers. Called by the
 * language store when the interface language changes; Italian passes an empty table.
 */
export function installTranslations(table: TranslationTable, locale: string): void {
  active = { table, locale };
}

/** What an error may carry besides its message so that it can be shown translated. */
interface ShownError {
  /** The Italian text shown to the user, with placeholders for `textValues`. */
  textKey?: unknown;
  textValues?: TextValues;
  /** A technical detail (a library's own text), shown after the sentence as it is. */
  detail?: unknown;
}

/**
 * An error as the user sees it, in the interface language. Error messages are Italian
 * interface texts, translated here where they are shown; an error carrying `textKey`
 * (with `textValues`) is shown from those, and a `detail` follows in parentheses.
 */
export function errorText(error: unknown): string {
  if (!(error instanceof Error)) return t(String(error));
  const shown = error as Error & ShownError;
  const text = typeof shown.textKey === 'string' ? t(shown.textKey, shown.textValues) : t(error.message);
  return typeof shown.detail === 'string' && shown.detail !== '' ? `${text} (${shown.detail})` : text;
}
