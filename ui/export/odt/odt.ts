// The thesis as an OpenDocument text (ODF 1.3): `mimetype` first and uncompressed, the
// manifest, content, styles and metadata, then the pictures.

import JSZip from 'jszip';
import { buildExportContext, type ExportContextOptions } from '../context';
import type { ExportView } from '../exportview';
import { ImageStore } from '../formats/images';
import { escapeXml } from '../formats/xml';
import { isoSeconds } from '../formats/stamps';
import { OdtBodyWriter } from './body';
import { automaticStyles, odfNamespaces, stylesXml, xmlDeclaration } from './styles';

export const odtMime = 'application/vnd.oasis.opendocument.text';

/** Pictures are named by running number and MIME subtype ("img-1.png", "img-2.svg"). */
const pictureName = (number: number, mime: string) =>
  `img-${number}.${(mime.split('/')[1] ?? 'bin').replace(/\+xml$/, '').replace(/[^a-z0-9.-]/g, '') || 'bin'}`;

function manifestXml(pictures: ImageStore): string {
  const entry = (path: string, type: string, version = '') =>
    `<manifest:file-entry manifest:full-path="${escapeXml(path)}"${version} manifest:media-type="${escapeXml(type)}"/>`;
  return [
    xmlDeclaration,
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">',
    entry('/', odtMime, ' manifest:version="1.3"'),
    entry('content.xml', 'text/xml'),
    entry('styles.xml', 'text/xml'),
    entry('meta.xml', 'text/xml'),
    ...pictures.images.map((image) => entry(`Pictures/${image.name}`, image.mime)),
    '</manifest:manifest>',
    '',
  ].join('\n');
}

function metaXml(view: ExportView): string {
  const meta = view.meta;
  const author = meta.author?.trim() ? escapeXml(meta.author.trim()) : '';
  return [
    xmlDeclaration,
    `<office:document-meta ${odfNamespaces} xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" office:version="1.3">`,
    '<office:meta>',
    '<meta:generator>Velmar</meta:generator>',
    `<dc:title>${escapeXml(meta.title?.trim() || 'Tesi')}</dc:title>`,
    author ? `<meta:initial-creator>${author}</meta:initial-creator><dc:creator>${author}</dc:creator>` : '',
    `<dc:language>${escapeXml(meta.docLang)}</dc:language>`,
    `<dc:date>${isoSeconds()}</dc:date>`,
    '</office:meta>',
    '</office:document-meta>',
    '',
  ].join('\n');
}

function contentXml(body: string, lang: string): string {
  return [
    xmlDeclaration,
    `<office:document-content ${odfNamespaces} office:version="1.3">`,
    automaticStyles(lang),
    '<office:body><office:text>',
    body,
    '</office:text></office:body>',
    '</office:document-content>',
    '',
  ].join('\n');
}

/** The ODT package of an export view (built in `web` mode). */
export async function exportOdt(view: ExportView, options: ExportContextOptions = {}): Promise<Uint8Array> {
  const ctx = buildExportContext(view, 'web', options);
  const pictures = new ImageStore(pictureName);
  const body = new OdtBodyWriter(ctx, pictures).build();
  const zip = new JSZip();
  const add = (name: string, data: string) => zip.file(name, data, { createFolders: false });
  zip.file('mimetype', odtMime, { compression: 'STORE', createFolders: false });
  add('META-INF/manifest.xml', manifestXml(pictures));
  add('content.xml', contentXml(body, ctx.lang));
  add('styles.xml', stylesXml(view.meta.font, ctx.lang));
  add('meta.xml', metaXml(view));
  // Pictures are compressed already; only SVG text gains from deflating.
  for (const image of pictures.images)
    zip.file(`Pictures/${image.name}`, image.bytes, {
      compression: image.mime === 'image/svg+xml' ? 'DEFLATE' : 'STORE',
      createFolders: false,
    });
  return zip.generateAsync({ type: 'uint8array', mimeType: odtMime, compression: 'DEFLATE', compressionOptions: { level: 6 } });
}
