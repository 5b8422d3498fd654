// The .velmar file: UTF-8 JSON whose first key is `format`, then the thesis fields.

import { referencedAttachmentIds } from '../model/content';
import type { Thesis } from '../model/types';
import { markText } from '../text/i18n';

/** The message of a text that is not a thesis file. */
export const invalidThesisMessage = 'Il file non è una tesi Velmar valida.';

export class InvalidThesisError extends Error {
  readonly code = 'invalid-thesis';
  constructor() {
    super(invalidThesisMessage);
    this.name = 'InvalidThesisError';
  }
}

/** Longest thesis file text accepted, in characters (images and PDFs make up most of it). */
export const maxThesisFileChars = 256 * 1024 * 1024;

/** A thesis file beyond the size budget. */
export class ThesisTooLarge extends Error {
  readonly code = 'thesis-too-large';
  constructor() {
    super(markText('Il file è troppo grande per essere aperto.'));
    this.name = 'ThesisTooLarge';
  }
}

/** Throws ThesisTooLarge for a file text beyond the size budget. */
export function checkThesisSize(text: string, maxChars = maxThesisFileChars): void {
  if (text.length > maxChars) throw new ThesisTooLarge();
}

/** The text without the UTF-8 byte-order mark some editors put before the JSON. */
export const withoutByteOrderMark = (text: string): string => (text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);

/** Deepest nesting of arrays and objects accepted in a thesis file (content trees are shallow). */
export const maxNesting = 512;

/**
 * True when the JSON text nests arrays and objects deeper than `limit`. Runs before the
 * parser so that a hostile file is refused at once instead of being parsed for seconds.
 */
export function nestsDeeperThan(text: string, limit: number): boolean {
  let depth = 0;
  const length = text.length;
  for (let i = 0; i < length; i++) {
    const code = text.charCodeAt(i);
    if (code === 0x22) {
      // Skip the string: find its closing quote, one not preceded by an odd run of backslashes.
      let end = i;
      for (;;) {
        end = text.indexOf('"', end + 1);
        if (end < 0) return false;
        let slashes = 0;
        while (text.charCodeAt(end - 1 - slashes) === 0x5c) slashes++;
        if (slashes % 2 === 0) break;
      }
      i = end;
    } else if (code === 0x5b || code === 0x7b) {
      if (++depth > limit) return true;
    } else if (code === 0x5d || code === 0x7d) {
      depth--;
    }
  }
  return false;
}

/** The thesis file text: `format` first, attachments no chapter refers to left out. */
export function serializeThesis(thesis: Thesis): string {
  const used = referencedAttachmentIds(thesis);
  const attachments = (thesis.attachments ?? []).filter((attachment) => used.has(attachment.id));
  return JSON.stringify({ format: 'velmar', ...thesis, attachments });
}

/**
 * The stored thesis of a file text, before normalisation. Throws InvalidThesisError for
 * anything that is not JSON with `format` "velmar" and a `chapters` array, ThesisTooLarge
 * for a text beyond the size budget. A leading byte-order mark is accepted.
 */
export function parseThesis(text: string, maxChars = maxThesisFileChars): Record<string, unknown> {
  if (typeof text !== 'string') throw new InvalidThesisError();
  checkThesisSize(text, maxChars);
  const json = withoutByteOrderMark(text);
  if (nestsDeeperThan(json, maxNesting)) throw new InvalidThesisError();
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    throw new InvalidThesisError();
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new InvalidThesisError();
  const { format, ...thesis } = value as Record<string, unknown>;
  if (format !== 'velmar' || !Array.isArray(thesis.chapters)) throw new InvalidThesisError();
  return thesis;
}

/** File-name slug of a thesis title: ASCII letters, digits, _ and hyphens, at most 60. */
export function titleSlug(title: string): string {
  const slug = (title || 'tesi')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9_\s-]/g, '')
    .trim()
    .replace(/\s+/g, '-')
    .slice(0, 60);
  return slug || 'tesi';
}

/** The name offered when a thesis is first saved. */
export function defaultThesisFileName(title: string): string {
  return `${titleSlug(title)}.velmar`;
}

/** A name safe for a file or folder (backup copies): no path or reserved characters. */
export function cleanFileName(name: string): string {
  return name
    .replace(/[\\/:*?"<>|]+/g, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, 100);
}

/** File-type filter of thesis files in dialogs. */
export const thesisFilter = { name: 'Tesi Velmar', extensions: ['velmar'] };
