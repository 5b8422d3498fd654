// Interface texts are looked up by their Italian wording. Until the translation tables
// exist, every lookup answers the Italian text itself with its placeholders filled.

export type TextValues = Record<string, string | number>;

const placeholder = /\{([^{}]+)\}/g;

/** Fills `{name}` placeholders whose name is a key of `values`; others stay as written. */
export function fillPlaceholders(text: string, values?: TextValues): string {
  if (!values) return text;
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

/** The interface text for an Italian key, in the current interface language. */
export function t(text: string, values?: TextValues): string {
  return fillPlaceholders(text, values);
}

/** Marks a text defined outside components as an interface key; `t` translates it where shown. */
export function markText<T extends string>(text: T): T {
  return text;
}

/** Locale used to format dates, times and numbers for the interface. */
export function dateLocale(): string {
  return 'it-IT';
}
