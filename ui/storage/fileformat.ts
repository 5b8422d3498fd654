// The .velmar file: UTF-8 JSON whose first key is `format`, then the thesis fields.

import { walk } from '../model/content';
import type { ContentNode, Thesis } from '../model/types';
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

// Serialising a 300-page thesis from scratch takes far longer than a keystroke may wait, and
// almost all of it is unchanged between two saves. Thesis values are never changed in place
// (every change makes new objects along its path), so the JSON text of a chapter, of each
// top-level block of its content, of each image and each attachment is remembered per
// object and reused until that object is replaced. The text stays exactly what
// `JSON.stringify` writes.

const jsonCache = new WeakMap<object, string>();
const attachmentRefs = new WeakMap<object, readonly string[]>();

/** JSON of one array element as `JSON.stringify` writes it inside an array. */
function elementJson(value: unknown, text: (item: object) => string): string {
  if (typeof value === 'object' && value !== null && !Array.isArray(value) && !('toJSON' in value)) return text(value);
  return JSON.stringify(value) ?? 'null';
}

/** An object's JSON, with `special` giving the text of some of its keys. */
function objectJson(value: Record<string, unknown>, special: (key: string, item: unknown) => string | undefined): string {
  const parts: string[] = [];
  for (const key of Object.keys(value)) {
    const item = value[key];
    const text = special(key, item) ?? JSON.stringify(item);
    if (text !== undefined) parts.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${parts.join(',')}}`;
}

function remembered(value: object, make: () => string): string {
  let text = jsonCache.get(value);
  if (text === undefined) {
    text = make();
    jsonCache.set(value, text);
  }
  return text;
}

const plainJson = (value: object): string => remembered(value, () => JSON.stringify(value));

function arrayJson(list: unknown[], text: (item: object) => string): string {
  return `[${list.map((item) => elementJson(item, text)).join(',')}]`;
}

const contentJson = (content: object): string =>
  remembered(content, () =>
    objectJson(content as Record<string, unknown>, (key, item) =>
      key === 'content' && Array.isArray(item) ? arrayJson(item, plainJson) : undefined,
    ),
  );

const chapterJson = (chapter: object): string =>
  remembered(chapter, () =>
    objectJson(chapter as Record<string, unknown>, (key, item) =>
      key === 'content' && typeof item === 'object' && item !== null && !Array.isArray(item) && !('toJSON' in item)
        ? contentJson(item)
        : undefined,
    ),
  );

/** Ids of the attachments that `pdfPage` nodes of one block refer to (remembered per block). */
function blockAttachmentRefs(block: ContentNode): readonly string[] {
  let ids = attachmentRefs.get(block);
  if (!ids) {
    const found: string[] = [];
    walk(block, (node) => {
      const id = node.type === 'pdfPage' ? node.attrs?.attachmentId : undefined;
      if (typeof id === 'string') found.push(id);
    });
    ids = found;
    attachmentRefs.set(block, ids);
  }
  return ids;
}

/** The same ids as `referencedAttachmentIds`, read from the remembered blocks. */
function usedAttachmentIds(thesis: Thesis): Set<string> {
  const ids = new Set<string>();
  for (const chapter of thesis.chapters) {
    const content: ContentNode | null = chapter && typeof chapter === 'object' ? chapter.content : null;
    if (!content || typeof content !== 'object') continue;
    if (content.type === 'pdfPage' && typeof content.attrs?.attachmentId === 'string') ids.add(content.attrs.attachmentId);
    for (const block of content.content ?? []) {
      if (block && typeof block === 'object') for (const id of blockAttachmentRefs(block)) ids.add(id);
    }
  }
  return ids;
}

/** A piece of the file text: text, or an object whose remembered JSON is the text. */
export type FilePiece = string | { readonly value: object; readonly text: string };

/**
 * The file text in pieces: `format` first, then the thesis fields, attachments no chapter
 * refers to left out. Chapters, images and attachments are pieces of their own, so that a
 * caller can keep what it derives from them (their bytes) per object.
 */
export function thesisFilePieces(thesis: Thesis): FilePiece[] {
  const used = usedAttachmentIds(thesis);
  const attachments = (thesis.attachments ?? []).filter((attachment) => used.has(attachment.id));
  const fields: Record<string, unknown> = { ...thesis, attachments };
  const pieces: FilePiece[] = ['{"format":"velmar"'];
  const cached = (key: string, item: unknown): ((value: object) => string) | null => {
    if (!Array.isArray(item)) return null;
    if (key === 'chapters') return chapterJson;
    return key === 'images' || key === 'attachments' ? plainJson : null;
  };
  for (const key of Object.keys(fields)) {
    const item = fields[key];
    const text = cached(key, item);
    if (!text) {
      const json = JSON.stringify(item);
      if (json !== undefined) pieces.push(`,${JSON.stringify(key)}:${json}`);
      continue;
    }
    pieces.push(`,${JSON.stringify(key)}:[`);
    (item as unknown[]).forEach((element, index) => {
      if (index > 0) pieces.push(',');
      if (typeof element === 'object' && element !== null && !Array.isArray(element) && !('toJSON' in element)) {
        pieces.push({ value: element, text: text(element) });
      } else {
        pieces.push(JSON.stringify(element) ?? 'null');
      }
    });
    pieces.push(']');
  }
  pieces.push('}');
  return pieces;
}

/** The thesis file text: `format` first, attachments no chapter refers to left out. */
export function serializeThesis(thesis: Thesis): string {
  return thesisFilePieces(thesis)
    .map((piece) => (typeof piece === 'string' ? piece : piece.text))
    .join('');
}

const pieceBlobs = new WeakMap<object, Blob>();

function pieceBlob(piece: { value: object; text: string }): Blob {
  let blob = pieceBlobs.get(piece.value);
  if (!blob) {
    blob = new Blob([piece.text]);
    pieceBlobs.set(piece.value, blob);
  }
  return blob;
}

/**
 * Fills the remembered texts and bytes of a freshly opened thesis one image, attachment
 * or chapter at a time, each in a task of its own, so that the first save after opening
 * does not serialise tens of megabytes in one go. Answers the function that stops it.
 */
export function warmThesisFile(thesis: Thesis, asBytes: boolean): () => void {
  const queue: Array<() => void> = [];
  for (const list of [thesis.images, thesis.attachments]) {
    for (const item of Array.isArray(list) ? list : []) {
      if (item && typeof item === 'object')
        queue.push(() => (asBytes ? pieceBlob({ value: item, text: plainJson(item) }) : plainJson(item)));
    }
  }
  for (const chapter of Array.isArray(thesis.chapters) ? thesis.chapters : []) {
    if (chapter && typeof chapter === 'object')
      queue.push(() => (asBytes ? pieceBlob({ value: chapter, text: chapterJson(chapter) }) : chapterJson(chapter)));
  }
  let timer: ReturnType<typeof setTimeout> | null = null;
  const next = () => {
    const step = queue.shift();
    if (!step) return;
    step();
    timer = setTimeout(next, 0);
  };
  timer = setTimeout(next, 0);
  return () => {
    queue.length = 0;
    if (timer) clearTimeout(timer);
  };
}

/** The thesis file as bytes (UTF-8), reusing the bytes of unchanged chapters, images and attachments. */
export function serializeThesisBlob(thesis: Thesis): Blob {
  const parts = thesisFilePieces(thesis).map((piece) => (typeof piece === 'string' ? piece : pieceBlob(piece)));
  return new Blob(parts, { type: 'application/json' });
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
