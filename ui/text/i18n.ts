// Interface texts are looked up by their Italian wording. The current language's table
// maps an Italian text to its translation; Italian needs no table, and a text the table
// lacks is shown in Italian. The language store installs the table with `installTranslations`.

export type TextValues = Record<string, string | number>;

/** A translation table: Italian text → translated text. */
export type TranslationTable = Readonly<Record<string, string>>;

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

/** The interface text for an Italian key, in the current interface language. */
export function t(text: string, values?: TextValues): string {
  const translated = Object.prototype.hasOwnProperty.call(active.table, text) ? active.table[text] : '';
  return fillPlaceholders(typeof translated === 'string' && translated !== '' ? translated : text, values);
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
