// The typeset HTML made XML-safe for an EPUB content document: void elements closed,
// named entities numeric, bare attributes given values, images moved into the package.

import { escapeXml, xmlSafe } from '../formats/xml';
import type { ImageStore } from '../formats/images';
import { dropDanglingLinks } from '../formats/links';

/** Image types every EPUB reading system shows (and epubcheck accepts without fallback). */
export const epubImageTypes: ReadonlySet<string> = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/svg+xml']);

const imgTag = /<img\b([^>]*?)\s*\/?>/g;
const srcAttribute = /\ssrc="([^"]*)"/;
const voidTag = /<(br|hr|meta|link|source)\b([^>]*?)\s*\/?>/g;
const embeddedVideo = /<div class="gx-video"><iframe src="https:\/\/www\.youtube-nocookie\.com\/embed\/([\w-]+)"[^>]*><\/iframe><\/div>/g;

/**
 * XHTML of the typeset HTML. Images given as data addresses become files of `images`
 * ("images/img-1.png"); images given any other way, or in a type reading systems need not
 * show, are left out, since an EPUB may not fetch images from the network. For the same
 * reason embedded videos become links to their page.
 */
export function toXhtml(html: string, images: ImageStore, videoLabel: string): string {
  const withImages = html
    .replace(embeddedVideo, (_whole, id: string) => videoLink(id, videoLabel))
    .replace(imgTag, (_whole, attributes: string) => {
      const src = srcAttribute.exec(attributes)?.[1] ?? '';
      const address = src.replace(/&amp;/g, '&');
      const stored = epubImageTypes.has(mimeOf(address)) ? images.add(address) : null;
      if (!stored) return '';
      return `<img${attributes.replace(srcAttribute, ` src="images/${stored.name}"`)}/>`;
    });
  return dropDanglingLinks(
    xmlSafe(withImages)
      .replace(/&nbsp;/g, '&#160;')
      .replace(voidTag, '<$1$2/>')
      .replace(/\sallowfullscreen(?=[\s>/])(?!=)/g, ' allowfullscreen="allowfullscreen"')
      .replace(/\sloading="lazy"/g, ''),
  );
}

function mimeOf(address: string): string {
  const match = /^data:([^;,]*)/i.exec(address.trim());
  const mime = match ? match[1].trim().toLowerCase() : '';
  return mime === 'image/jpg' ? 'image/jpeg' : mime;
}

function videoLink(id: string, label: string): string {
  const address = `https://www.youtube.com/watch?v=${id}`;
  return `<p class="gx-video-link">▶ ${escapeXml(label)}: <a href="${address}">youtube.com/watch?v=${id}</a></p>`;
}
