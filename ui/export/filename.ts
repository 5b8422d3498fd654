// The common rule for the names of exported files.

import { languageName } from './labels';

// Characters that no file system accepts in a name, and control characters.
const forbidden = /[\\/:*?"<>|\u0000-\u001f\u007f]/g;

function clean(text: string): string {
  return text
    .normalize('NFC')
    .replace(forbidden, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[.\s]+$/, '');
}

function cutToLength(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length > max ? clean(chars.slice(0, max).join('')) : text;
}

/**
 * "Titolo della tesi.pdf", or "Titolo della tesi - English.pdf" when the thesis has
 * secondary languages. The title is cleaned of characters file systems refuse and cut to
 * 120 characters; "Tesi" stands in for an empty result.
 */
export function exportFileName(title: string, extension: string, options: { lang?: string; multilingual?: boolean } = {}): string {
  let base = cutToLength(clean(title || 'Tesi'), 120) || 'Tesi';
  if (options.multilingual && options.lang) {
    const name = languageName(options.lang);
    const suffix = clean(name.charAt(0).toLocaleUpperCase(options.lang) + name.slice(1));
    if (suffix) base = `${base} - ${suffix}`;
  }
  return `${base}.${extension}`;
}
