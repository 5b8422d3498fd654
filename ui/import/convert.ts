// Turns an imported file into HTML by its extension. PDF files take their own road
// (pdfimport.ts); everything else arrives here as bytes.

import { marked } from 'marked';
import { checkBudget, importBudgets, textLength } from './budgets';
import { docxToHtml } from './docx';
import { convertDocx } from './docxworker';
import { escapeHtml } from '../text/escape';

export type DocumentKind = 'docx' | 'pdf' | 'markdown' | 'html' | 'text';

/** The extensions the import command offers. */
export const documentExtensions = ['docx', 'pdf', 'md', 'markdown', 'html', 'htm', 'txt'];

export function documentKind(fileName: string): DocumentKind {
  const ext = /\.([^.\\/]+)$/.exec(fileName)?.[1]?.toLowerCase() ?? '';
  if (ext === 'docx') return 'docx';
  if (ext === 'pdf') return 'pdf';
  if (ext === 'md' || ext === 'markdown') return 'markdown';
  if (ext === 'html' || ext === 'htm') return 'html';
  return 'text';
}

/** The file name without its last extension. */
export function fileStem(fileName: string): string {
  const base = fileName.split(/[\\/]/).pop() ?? fileName;
  return base.replace(/\.[^.]*$/, '') || base;
}

/** UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else Windows-1252. */
export function decodeText(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

/** Plain text as paragraphs split at blank lines, line breaks kept. */
export function textToHtml(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n[ \t\f\v\u00a0]*\n\s*/)
    .map((block) => block.replace(/^\n+|\s+$/g, ''))
    .filter((block) => block.trim())
    .map((block) => `<p>${block.split('\n').map(escapeHtml).join('<br>')}</p>`)
    .join('');
}

export interface ConvertedFile {
  html: string;
  /** A title the file states outside its HTML (Word core properties). */
  givenTitle: string | null;
}

/** Converts a non-PDF document to HTML. */
export async function convertToHtml(fileName: string, bytes: Uint8Array, limits = importBudgets): Promise<ConvertedFile> {
  const kind = documentKind(fileName);
  if (kind === 'docx') {
    // Other budgets than the default ones (tests) are checked in the thread.
    const { html, coreTitle } = limits === importBudgets ? await convertDocx(bytes) : await docxToHtml(bytes, limits);
    return { html, givenTitle: coreTitle };
  }
  // A UTF-8 character takes one to four bytes: the byte count bounds the text from above.
  // HTML may carry its pictures inside: its text is measured after decoding.
  if (kind === 'html') checkBudget('unpackedBytes', bytes.length, limits.unpackedBytes);
  else checkBudget('textChars', bytes.length, limits.textChars);
  const text = decodeText(bytes);
  if (kind === 'markdown') return { html: await marked.parse(text, { async: true, gfm: true }), givenTitle: null };
  if (kind === 'html') {
    checkBudget('textChars', textLength(text), limits.textChars);
    return { html: text, givenTitle: null };
  }
  return { html: textToHtml(text), givenTitle: null };
}
