// The typeset HTML made XML-safe for an EPUB content document: void elements closed,
// named entities numeric, bare attributes given values, embedded videos turned into links.

import { escapeXml, xmlSafe } from '../formats/xml';
import { dropDanglingLinks } from '../formats/links';

/** Image types every EPUB reading system shows (and epubcheck accepts without fallback). */
export const epubImageTypes: ReadonlySet<string> = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/svg+xml']);

const voidTag = /<(br|hr|img|meta|link|source)\b([^>]*?)\s*\/?>/g;
const embeddedVideo = /<div class="gx-video"><iframe src="https:\/\/www\.youtube-nocookie\.com\/embed\/([\w-]+)"[^>]*><\/iframe><\/div>/g;

/**
 * XHTML of the typeset HTML (whose images already point into the package). Embedded videos
 * become links to their page: an EPUB may not load frames from the network.
 */
export function toXhtml(html: string, videoLabel: string): string {
  return dropDanglingLinks(
    xmlSafe(html.replace(embeddedVideo, (_whole, id: string) => videoLink(id, videoLabel)))
      // An attachment page whose image was left out.
      .replace(/<img src=""[^>]*>/g, '')
      .replace(/&nbsp;/g, '&#160;')
      .replace(voidTag, '<$1$2/>')
      .replace(/\sallowfullscreen(?=[\s>/])(?!=)/g, ' allowfullscreen="allowfullscreen"')
      .replace(/\sloading="lazy"/g, ''),
  );
}

function videoLink(id: string, label: string): string {
  const address = `https://www.youtube.com/watch?v=${id}`;
  return `<p class="gx-video-link">▶ ${escapeXml(label)}: <a href="${address}">youtube.com/watch?v=${id}</a></p>`;
}
