// Interface languages, and the document languages offered for a thesis.

export interface InterfaceLanguage {
  id: string;
  name: string; // Italian name, translated like every interface text
  ownName: string;
  dateLocale: string;
  rtl: boolean;
}

export const interfaceLanguages: readonly InterfaceLanguage[] = [
  { id: 'it', name: 'Italiano', ownName: 'Italiano', dateLocale: 'it-IT', rtl: false },
  { id: 'en', name: 'Inglese', ownName: 'English', dateLocale: 'en-GB', rtl: false },
  { id: 'de', name: 'Tedesco', ownName: 'Deutsch', dateLocale: 'de-DE', rtl: false },
  { id: 'es', name: 'Spagnolo', ownName: 'Español', dateLocale: 'es-ES', rtl: false },
  { id: 'zh', name: 'Cinese', ownName: '中文', dateLocale: 'zh-CN', rtl: false },
  { id: 'ja', name: 'Giapponese', ownName: '日本語', dateLocale: 'ja-JP', rtl: false },
  { id: 'ru', name: 'Russo', ownName: 'Русский', dateLocale: 'ru-RU', rtl: false },
  { id: 'ar', name: 'Arabo', ownName: 'العربية', dateLocale: 'ar', rtl: true },
];

/** Languages a thesis can be written in, by code. */
export const documentLanguageCodes: readonly string[] = [
  'it', 'en', 'de', 'fr', 'es', 'pt', 'nl', 'pl', 'sv', 'da', 'fi', 'no', 'cs', 'sk', 'sl', 'hr', 'sr', 'ro', 'hu',
  'el', 'tr', 'ru', 'uk', 'bg', 'lt', 'lv', 'et', 'ca', 'ar', 'he', 'fa', 'hi', 'zh', 'ja', 'ko', 'id', 'vi', 'th',
];

/** A language's name in that language itself ("Deutsch", "français"), capitalised. */
export function nativeLanguageName(code: string): string {
  try {
    const name = new Intl.DisplayNames([code], { type: 'language' }).of(code) ?? code;
    return name.charAt(0).toLocaleUpperCase(code) + name.slice(1);
  } catch {
    return code;
  }
}

/** The interface language to start with: stored choice, else the system's, else Italian. */
export function initialInterfaceLanguage(stored: string | null, systemLanguages: readonly string[]): string {
  const known = (code: string | null | undefined) => interfaceLanguages.find((l) => l.id === code)?.id;
  return known(stored) ?? systemLanguages.map((tag) => known(tag.split('-')[0].toLowerCase())).find(Boolean) ?? 'it';
}
