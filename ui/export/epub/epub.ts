// The thesis as an EPUB 3 book: one content document holding the typeset HTML in `web`
// mode (notes as endnotes with back links), a navigation document, a stylesheet and the
// images, in a ZIP package whose `mimetype` comes first and uncompressed.

import JSZip from 'jszip';
import { buildExportContext, type ExportContext, type ExportContextOptions } from '../context';
import type { ExportView } from '../exportview';
import { present } from '../formats/content';
import { ImageStore, parseDataUrl } from '../formats/images';
import { withPackagedImages } from '../formats/viewimages';
import { isoSeconds, randomUuid } from '../formats/stamps';
import { escapeXml } from '../formats/xml';
import { anchorId, buildDocumentHtml } from '../html';
import { isRtl } from '../labels';
import { epubStyle } from './style';
import { epubImageTypes, toXhtml } from './xhtml';

export const epubMime = 'application/epub+zip';

interface NavEntry {
  href: string;
  text: string;
  level: 1 | 2;
}

function navEntries(ctx: ExportContext): NavEntry[] {
  const entries: NavEntry[] = [];
  for (const entry of ctx.outline.list) {
    if (entry.kind !== 'chapter' && !(entry.kind === 'section' && entry.level === 2)) continue;
    const title = entry.title?.trim() || ctx.labels.untitled;
    entries.push({
      href: `#${anchorId(entry.id)}`,
      text: entry.number ? `${entry.number} ${title}` : title,
      level: entry.kind === 'chapter' ? 1 : 2,
    });
  }
  if (ctx.bibliography.length)
    entries.push({ href: '#bibliografia', text: ctx.view.meta.bibliographyTitle?.trim() || ctx.labels.bibliography, level: 1 });
  return entries;
}

function documentTitle(ctx: ExportContext): string {
  return ctx.view.meta.title?.trim() || 'Tesi';
}

function xhtmlDocument(ctx: ExportContext, title: string, body: string, bodyClass = ''): string {
  const lang = escapeXml(ctx.lang);
  const dir = isRtl(ctx.lang) ? 'rtl' : 'ltr';
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE html>',
    `<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" lang="${lang}" xml:lang="${lang}" dir="${dir}">`,
    `<head><meta charset="UTF-8"/><title>${escapeXml(title)}</title><link rel="stylesheet" type="text/css" href="style.css"/></head>`,
    `<body${bodyClass ? ` class="${bodyClass}"` : ''}>`,
    body,
    '</body>',
    '</html>',
    '',
  ].join('\n');
}

function navDocument(ctx: ExportContext, entries: readonly NavEntry[]): string {
  const items = entries
    .map((entry) => `<li class="l${entry.level}"><a href="content.xhtml${escapeXml(entry.href)}">${escapeXml(entry.text)}</a></li>`)
    .join('\n');
  // A navigation list may not be empty: a thesis without chapters still lists its start.
  const list = items || `<li class="l1"><a href="content.xhtml">${escapeXml(documentTitle(ctx))}</a></li>`;
  const body = [
    `<nav epub:type="toc" id="toc"><h1>${escapeXml(ctx.labels.contents)}</h1><ol>`,
    list,
    '</ol></nav>',
    `<nav epub:type="landmarks" hidden="hidden"><ol><li><a epub:type="bodymatter" href="content.xhtml">${escapeXml(documentTitle(ctx))}</a></li></ol></nav>`,
  ].join('\n');
  return xhtmlDocument(ctx, ctx.labels.contents, body);
}

function packageDocument(ctx: ExportContext, images: ImageStore, contentProperties: string[]): string {
  const meta = ctx.view.meta;
  const lang = escapeXml(ctx.lang);
  const dir = isRtl(ctx.lang) ? 'rtl' : 'ltr';
  const description = present(meta.thesisType, meta.university, meta.academicYear).join(' · ');
  const metadata = [
    `<dc:identifier id="pub-id">urn:uuid:${randomUuid()}</dc:identifier>`,
    `<dc:title>${escapeXml(documentTitle(ctx))}</dc:title>`,
    meta.author?.trim() ? `<dc:creator>${escapeXml(meta.author.trim())}</dc:creator>` : '',
    `<dc:language>${lang}</dc:language>`,
    meta.university?.trim() ? `<dc:publisher>${escapeXml(meta.university.trim())}</dc:publisher>` : '',
    description ? `<dc:description>${escapeXml(description)}</dc:description>` : '',
    `<meta property="dcterms:modified">${isoSeconds()}</meta>`,
  ].filter(Boolean);
  const properties = contentProperties.length ? ` properties="${contentProperties.join(' ')}"` : '';
  const manifest = [
    '<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>',
    `<item id="content" href="content.xhtml" media-type="application/xhtml+xml"${properties}/>`,
    '<item id="css" href="style.css" media-type="text/css"/>',
    ...images.images.map((image) => `<item id="img${image.number}" href="images/${image.name}" media-type="${escapeXml(image.mime)}"/>`),
  ];
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="pub-id" xml:lang="${lang}" dir="${dir}">`,
    '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">',
    ...metadata,
    '</metadata>',
    '<manifest>',
    ...manifest,
    '</manifest>',
    `<spine page-progression-direction="${dir}"><itemref idref="content"/></spine>`,
    '</package>',
    '',
  ].join('\n');
}

const containerXml = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">',
  '<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>',
  '</container>',
  '',
].join('\n');

/** The EPUB package of an export view (built in `web` mode). */
export async function exportEpub(view: ExportView, options: ExportContextOptions = {}): Promise<Uint8Array> {
  const images = new ImageStore();
  // Images given any other way than as data, or in a type reading systems need not show,
  // are left out: an EPUB may not fetch images from the network.
  const packaged = withPackagedImages(view, (src) => {
    const image = parseDataUrl(src);
    const stored = image && epubImageTypes.has(image.mime) ? images.add(src) : null;
    return stored ? `images/${stored.name}` : null;
  });
  const ctx = buildExportContext(packaged, 'web', options);
  const body = toXhtml(buildDocumentHtml(ctx, { toc: false }), ctx.labels.video);
  const contentProperties = /<svg\b/.test(body) ? ['svg'] : [];
  const zip = new JSZip();
  const add = (name: string, data: string) => zip.file(name, data, { createFolders: false });
  zip.file('mimetype', epubMime, { compression: 'STORE', createFolders: false });
  add('META-INF/container.xml', containerXml);
  add('OEBPS/content.opf', packageDocument(ctx, images, contentProperties));
  add('OEBPS/content.xhtml', xhtmlDocument(ctx, documentTitle(ctx), body, 'gx-doc'));
  add('OEBPS/nav.xhtml', navDocument(ctx, navEntries(ctx)));
  add('OEBPS/style.css', epubStyle(view.meta));
  // Pictures are compressed already; only SVG text gains from deflating.
  for (const image of images.images)
    zip.file(`OEBPS/images/${image.name}`, image.bytes, {
      compression: image.mime === 'image/svg+xml' ? 'DEFLATE' : 'STORE',
      createFolders: false,
    });
  return zip.generateAsync({ type: 'uint8array', mimeType: epubMime, compression: 'DEFLATE', compressionOptions: { level: 6 } });
}
