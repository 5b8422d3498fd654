// Word documents: the package is checked against the import budget before the converter
// reads it (entries, bytes unpacked, no DTDs), then converted to HTML. Linked images are
// never read: only pictures stored inside the package arrive, as data addresses.

import JSZip from 'jszip';
import mammoth from 'mammoth';
import { BudgetExceeded, checkBudget, importBudgets, textLength } from './budgets';
import { t } from '../text/i18n';

export interface ConvertedDocx {
  /** HTML whose `title` element holds the paragraph styled as the document title, if any. */
  html: string;
  /** The title of the package's core properties, trimmed; null when absent. */
  coreTitle: string | null;
}

const styleMap = ["p[style-name='Title'] => h1.doc-title:fresh", "p[style-name='Titolo'] => h1.doc-title:fresh"];
const xmlPart = /\.(?:xml|rels)$/i;
const dtd = /<!(?:DOCTYPE|ENTITY)/i;

interface JSZipStream {
  on(event: 'data', listener: (chunk: Uint8Array) => void): JSZipStream;
  on(event: 'error', listener: (error: Error) => void): JSZipStream;
  on(event: 'end', listener: () => void): JSZipStream;
  pause(): JSZipStream;
  resume(): JSZipStream;
}

/** Unpacks every entry once, counting real bytes (declared sizes can lie); returns the XML parts' text. */
async function inspectPackage(zip: JSZip, limits: { unpackedBytes: number; zipEntries: number }): Promise<Map<string, string>> {
  const entries = Object.values(zip.files).filter((entry) => !entry.dir);
  checkBudget('zipEntries', entries.length, limits.zipEntries);
  let total = 0;
  const xml = new Map<string, string>();
  for (const entry of entries) {
    const chunks: Uint8Array[] = [];
    const keep = xmlPart.test(entry.name);
    await new Promise<void>((resolve, reject) => {
      // The typings omit the streaming reader, which never holds a whole entry in memory.
      const stream = (entry as unknown as { internalStream(type: 'uint8array'): JSZipStream }).internalStream('uint8array');
      stream
        .on('data', (chunk: Uint8Array) => {
          total += chunk.length;
          if (total > limits.unpackedBytes) {
            stream.pause();
            reject(new BudgetExceeded('unpackedBytes', limits.unpackedBytes));
            return;
          }
          if (keep) chunks.push(chunk);
        })
        .on('error', (error: Error) => reject(error))
        .on('end', () => resolve())
        .resume();
    });
    if (keep) {
      const text = new TextDecoder().decode(concat(chunks));
      if (dtd.test(text)) throw new Error(t('il documento contiene definizioni di entità XML, non ammesse'));
      xml.set(entry.name, text);
    }
  }
  return xml;
}

function concat(chunks: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

function xmlText(text: string): string {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#x([0-9a-f]+);/gi, (_, hex: string) => String.fromCodePoint(Number.parseInt(hex, 16)))
    .replace(/&#(\d+);/g, (_, dec: string) => String.fromCodePoint(Number.parseInt(dec, 10)))
    .replace(/&amp;/g, '&');
}

/** The `dc:title` of a core-properties part, trimmed, or null. */
export function coreTitleOf(coreXml: string | undefined): string | null {
  const match = coreXml ? /<dc:title(?:\s[^>]*)?>([\s\S]*?)<\/dc:title>/.exec(coreXml) : null;
  const title = match ? xmlText(match[1]).trim() : '';
  return title || null;
}

function escapeText(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** Moves the first `h1.doc-title` out of the body into a `title` element. */
export function liftDocTitle(html: string): string {
  const match = /<h1 class="doc-title">([\s\S]*?)<\/h1>/.exec(html);
  if (!match) return html;
  const text = match[1].replace(/<[^>]*>/g, '');
  const body = html.slice(0, match.index) + html.slice(match.index + match[0].length);
  return `<title>${escapeText(decodeHtmlText(text))}</title>${body}`;
}

function decodeHtmlText(text: string): string {
  return xmlText(text.replace(/&nbsp;/g, ' '));
}

/** Converts a Word package to HTML within the import budget. */
export async function docxToHtml(bytes: Uint8Array, limits = importBudgets): Promise<ConvertedDocx> {
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch {
    throw new Error(t('il file non è un documento Word leggibile'));
  }
  const xml = await inspectPackage(zip, limits);
  if (!xml.has('word/document.xml')) throw new Error(t('il file non è un documento Word leggibile'));
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  // The browser build reads `arrayBuffer`, the Node build (tests, benchmarks) `buffer`.
  const input = { arrayBuffer: buffer, buffer: bytes } as { arrayBuffer: ArrayBuffer };
  const result = await mammoth.convertToHtml(input, { styleMap, externalFileAccess: false });
  checkBudget('textChars', textLength(result.value), limits.textChars);
  return { html: liftDocTitle(result.value), coreTitle: coreTitleOf(xml.get('docProps/core.xml')) };
}
