// Interface languages, and the document languages offered for a thesis.
import { markText } from './i18n';

export interface InterfaceLanguage {
  id: string;
  name: string; // Italian name, an interface text: show it through `t`
  ownName: string;
  dateLocale: string;
  rtl: boolean;
}

export const interfaceLanguages: readonly InterfaceLanguage[] = [
  { id: 'it', name: markText('Italiano'), ownName: 'Italiano', dateLocale: 'it-IT', rtl: false },
  { id: 'en', name: markText('Inglese'), ownName: 'English', dateLocale: 'en-GB', rtl: false },
  { id: 'de', name: markText('Tedesco'), ownName: 'Deutsch', dateLocale: 'de-DE', rtl: false },
  { id: 'es', name: markText('Spagnolo'), ownName: 'Español', dateLocale: 'es-ES', rtl: false },
  { id: 'zh', name: markText('Cinese'), ownName: '中文', dateLocale: 'zh-CN', rtl: false },
  { id: 'ja', name: markText('Giapponese'), ownName: '日本語', dateLocale: 'ja-JP', rtl: false },
  { id: 'ru', name: markText('Russo'), ownName: 'Русский', dateLocale: 'ru-RU', rtl: false },
  { id: 'ar', name: markText('Arabo'), ownName: 'العربية', dateLocale: 'ar', rtl: true },
];

/** Languages a thesis can be written in, by code. */
export const documentLanguageCodes: readonly string[] = [
  'it',
  'en',
  'de',
  'fr',
  'es',
  'pt',
  'nl',
  'pl',
  'sv',
  'da',
  'fi',
  'no',
  'cs',
  'sk',
  'sl',
  'hr',
  'sr',
  'ro',
  'hu',
  'el',
  'tr',
  'ru',
  'uk',
  'bg',
  'lt',
  'lv',
  'et',
  'ca',
  'ar',
  'he',
  'fa',
  'hi',
  'zh',
  'ja',
  'ko',
  'id',
  'vi',
  'th',
];

const rightToLeft = new Set(['ar', 'he', 'fa', 'ur', 'ps', 'sd', 'ug', 'yi', 'dv', 'ks', 'ku', 'ckb']);

/** True for languages written right to left ("ar", "he-IL"). */
export function isRtlLanguage(tag?: string | null): boolean {
  return rightToLeft.has((tag ?? '').split(/[-_]/)[0].toLowerCase());
}

/** The `dir` of text written in a language. */
export function textDirection(tag?: string | null): 'rtl' | 'ltr' {
  return isRtlLanguage(tag) ? 'rtl' : 'ltr';
}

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
