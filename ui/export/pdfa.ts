// Converting a printed PDF to PDF/A-2b: document information and XMP metadata that agree,
// an sRGB output intent, no actions, scripts or embedded files, printable annotations,
// transparency groups with a colour space, a trailer ID, and no object streams.

import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFStream,
  PDFString,
  ParseSpeeds,
  type PDFContext,
  type PDFObject,
} from 'pdf-lib';
import { escapeHtml } from '../text/escape';
import { srgbProfile } from './icc';
import { errorText, t } from '../text/i18n';

export const pdfaProducer = 'Velmar PDF/A (pdf-lib)';

export interface PdfAInfo {
  title: string;
  author: string;
  /** Thesis type, degree and university joined by " · ", or empty. */
  subject?: string;
  keywords?: string[];
  /** Document language (BCP 47). */
  lang: string;
  /** "Velmar 0.12.1". */
  creator: string;
  /** Defaults to now. */
  now?: Date;
  /** Defaults to a random UUID. */
  uuid?: string;
}

export type PdfAErrorCode = 'not-pdf' | 'failed';

/** A conversion that could not be done; `message` says why. */
export class PdfAError extends Error {
  constructor(
    readonly code: PdfAErrorCode,
    message: string,
  ) {
    super(message);
    this.name = 'PdfAError';
  }
}

/** The text shown when a conversion fails. */
export function pdfaFailureText(error: unknown): string {
  return t('PDF/A non riuscito: {msg}', { msg: errorText(error) });
}

/** True when bytes begin like a PDF file. */
export function looksLikePdf(bytes: Uint8Array): boolean {
  return bytes.length >= 5 && String.fromCharCode(...bytes.subarray(0, 5)) === '%PDF-';
}

/** A random UUID, or the hex of 16 random bytes where UUIDs are unavailable. */
export function newUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** ISO 8601 to the second with "Z". */
const isoSecond = (date: Date) => `${date.toISOString().slice(0, 19)}Z`;

/** The XMP packet declaring PDF/A-2b with the document's metadata. */
export function pdfaXmp(
  info: Required<Pick<PdfAInfo, 'title' | 'author' | 'lang' | 'creator'>> & {
    subject: string;
    keywords: string[];
    date: Date;
    uuid: string;
  },
): string {
  const x = escapeHtml;
  const when = isoSecond(info.date);
  const lang = x(info.lang || 'x-default');
  const lines = [
    '<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>',
    '<x:xmpmeta xmlns:x="adobe:ns:meta/">',
    '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">',
    '<rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">',
    '<pdfaid:part>2</pdfaid:part>',
    '<pdfaid:conformance>B</pdfaid:conformance>',
    '</rdf:Description>',
    '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">',
    '<dc:format>application/pdf</dc:format>',
    `<dc:title><rdf:Alt><rdf:li xml:lang="x-default">${x(info.title)}</rdf:li></rdf:Alt></dc:title>`,
    `<dc:creator><rdf:Seq><rdf:li>${x(info.author)}</rdf:li></rdf:Seq></dc:creator>`,
    info.subject ? `<dc:description><rdf:Alt><rdf:li xml:lang="x-default">${x(info.subject)}</rdf:li></rdf:Alt></dc:description>` : '',
    `<dc:language><rdf:Bag><rdf:li>${lang}</rdf:li></rdf:Bag></dc:language>`,
    '</rdf:Description>',
    '<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/">',
    `<xmp:CreateDate>${when}</xmp:CreateDate>`,
    `<xmp:ModifyDate>${when}</xmp:ModifyDate>`,
    `<xmp:MetadataDate>${when}</xmp:MetadataDate>`,
    `<xmp:CreatorTool>${x(info.creator)}</xmp:CreatorTool>`,
    '</rdf:Description>',
    '<rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">',
    `<pdf:Producer>${x(pdfaProducer)}</pdf:Producer>`,
    info.keywords.length ? `<pdf:Keywords>${x(info.keywords.join(', '))}</pdf:Keywords>` : '',
    '</rdf:Description>',
    '<rdf:Description rdf:about="" xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/">',
    `<xmpMM:DocumentID>uuid:${x(info.uuid)}</xmpMM:DocumentID>`,
    `<xmpMM:InstanceID>uuid:${x(info.uuid)}</xmpMM:InstanceID>`,
    '</rdf:Description>',
    '</rdf:RDF>',
    '</x:xmpmeta>',
    '<?xpacket end="w"?>',
  ];
  return lines.filter((line) => line !== '').join('\n');
}

const name = (text: string) => PDFName.of(text);

function lookupDict(context: PDFContext, value: PDFObject | undefined): PDFDict | undefined {
  if (!value) return undefined;
  const resolved = value instanceof PDFRef ? context.lookup(value) : value;
  return resolved instanceof PDFDict ? resolved : undefined;
}

function lookupArray(context: PDFContext, value: PDFObject | undefined): PDFArray | undefined {
  if (!value) return undefined;
  const resolved = value instanceof PDFRef ? context.lookup(value) : value;
  return resolved instanceof PDFArray ? resolved : undefined;
}

function cleanAnnotations(context: PDFContext, page: PDFDict): void {
  const annots = lookupArray(context, page.get(name('Annots')));
  if (!annots) return;
  for (let i = 0; i < annots.size(); i++) {
    const annot = lookupDict(context, annots.get(i));
    if (!annot) continue;
    annot.set(name('F'), PDFNumber.of(4));
    annot.delete(name('AA'));
    const action = lookupDict(context, annot.get(name('A')));
    if (action) {
      const kind = action.get(name('S'));
      const allowed = kind instanceof PDFName && (kind === name('URI') || kind === name('GoTo'));
      if (!allowed) annot.delete(name('A'));
    } else if (annot.has(name('A'))) annot.delete(name('A'));
  }
}

/**
 * Deletes the objects no longer reachable from the trailer, so that removed scripts and
 * embedded files do not stay in the file as orphans.
 */
function dropUnreachable(context: PDFContext): void {
  const seen = new Set<PDFRef>();
  const queue: PDFObject[] = [];
  const { Root, Info } = context.trailerInfo;
  if (Root) queue.push(Root);
  if (Info) queue.push(Info);
  while (queue.length) {
    const item = queue.pop()!;
    if (item instanceof PDFRef) {
      if (seen.has(item)) continue;
      seen.add(item);
      const target = context.lookup(item);
      if (target) queue.push(target);
    } else if (item instanceof PDFDict) {
      for (const [, value] of item.entries()) queue.push(value);
    } else if (item instanceof PDFArray) {
      for (let i = 0; i < item.size(); i++) queue.push(item.get(i));
    } else if (item instanceof PDFStream) {
      queue.push(item.dict);
    }
  }
  for (const [ref] of context.enumerateIndirectObjects()) if (!seen.has(ref)) context.delete(ref);
}

/**
 * Converts a PDF to PDF/A-2b. Throws a PdfAError when the input is not a readable PDF or
 * the conversion fails; nothing is written anywhere.
 */
export async function convertToPdfA(input: Uint8Array, info: PdfAInfo): Promise<Uint8Array> {
  if (!looksLikePdf(input)) throw new PdfAError('not-pdf', 'Il file non è un PDF leggibile');
  try {
    const doc = await PDFDocument.load(input, { updateMetadata: false, parseSpeed: ParseSpeeds.Fastest, throwOnInvalidObject: false });
    const context = doc.context;
    const now = new Date(Math.floor((info.now ?? new Date()).getTime() / 1000) * 1000);
    const uuid = info.uuid ?? newUuid();
    const subject = info.subject ?? '';
    const keywords = info.keywords ?? [];

    doc.setTitle(info.title, { showInWindowTitleBar: true });
    doc.setAuthor(info.author);
    if (subject) doc.setSubject(subject);
    if (keywords.length) doc.setKeywords(keywords);
    doc.setCreator(info.creator);
    doc.setProducer(pdfaProducer);
    doc.setCreationDate(now);
    doc.setModificationDate(now);
    if (info.lang) doc.setLanguage(info.lang);

    const catalog = doc.catalog;
    // Copied into this realm's Uint8Array: encoders of other realms (test DOMs) make foreign ones.
    const xmp = Uint8Array.from(
      new TextEncoder().encode(
        pdfaXmp({ title: info.title, author: info.author, subject, keywords, lang: info.lang, creator: info.creator, date: now, uuid }),
      ),
    );
    const metadata = context.stream(xmp, { Type: 'Metadata', Subtype: 'XML', Length: xmp.length });
    catalog.set(name('Metadata'), context.register(metadata));

    const profile = context.flateStream(srgbProfile(), { N: 3 });
    const intent = context.obj({
      Type: 'OutputIntent',
      S: 'GTS_PDFA1',
      OutputConditionIdentifier: PDFString.of('sRGB IEC61966-2.1'),
      Info: PDFString.of('sRGB IEC61966-2.1'),
      RegistryName: PDFString.of('http://www.color.org'),
      DestOutputProfile: context.register(profile),
    });
    catalog.set(name('OutputIntents'), context.obj([context.register(intent)]));

    // `AF` (associated files) would keep embedded files alive after the name tree is gone.
    for (const key of ['AA', 'OpenAction', 'AcroForm', 'AF']) catalog.delete(name(key));
    const names = lookupDict(context, catalog.get(name('Names')));
    if (names) {
      names.delete(name('JavaScript'));
      names.delete(name('EmbeddedFiles'));
    }

    for (const page of doc.getPages()) {
      const node = page.node;
      node.delete(name('AA'));
      cleanAnnotations(context, node);
      const group = lookupDict(context, node.get(name('Group')));
      if (group && !group.has(name('CS'))) group.set(name('CS'), name('DeviceRGB'));
    }

    const id = PDFHexString.of(uuid.replace(/-/g, ''));
    context.trailerInfo.ID = context.obj([id, id]);

    dropUnreachable(context);
    return await doc.save({ useObjectStreams: false, addDefaultPage: false, updateFieldAppearances: false });
  } catch (error) {
    if (error instanceof PdfAError) throw error;
    throw new PdfAError('failed', error instanceof Error ? error.message : String(error));
  }
}
