// Names of languages in the interface language ("Italiano", "Tedesco (Svizzera)").

import { dateLocale } from '../text/i18n';

/** The name of a language code, capitalised; the code itself when the platform has no name. */
export function languageName(code: string): string {
  try {
    const locale = dateLocale().split('-')[0];
    const name = new Intl.DisplayNames([locale], { type: 'language' }).of(code.replaceAll('_', '-')) ?? code;
    return name.charAt(0).toLocaleUpperCase(locale) + name.slice(1);
  } catch {
    return code;
  }
}
