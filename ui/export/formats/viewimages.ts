// Moving a view's images into a package before its document is written: every image
// address (library images, figures, attachment pages) is replaced by the address of its
// file in the package, so the document never carries megabytes of inline data, and images
// nothing shows stay out.

import type { ContentNode } from '../../model/types';
import type { ExportView } from '../exportview';

/** Answers the package address of an image address, or null to leave the image out. */
export type ImagePlacer = (src: string) => string | null;

export function withPackagedImages(view: ExportView, placer: ImagePlacer): ExportView {
  const placed = new Map<string, string>();
  const place = (src: string): string => {
    let address = placed.get(src);
    if (address === undefined) {
      address = placer(src) ?? '';
      placed.set(src, address);
    }
    return address;
  };
  // Library images are placed where a figure first shows them, so files are numbered in
  // reading order and images no figure uses stay out of the package.
  const records = new Map((view.images ?? []).map((image) => [image.id, image]));
  const used = new Map<string, string>();
  const attachments = new Map((view.attachments ?? []).map((attachment) => [attachment.id, attachment]));
  const usedPages = new Map<string, string>();
  const mapContent = (node: ContentNode): ContentNode => {
    let attrs = node.attrs;
    if (node.type === 'figure' && attrs) {
      const record = typeof attrs.imageId === 'string' ? records.get(attrs.imageId) : undefined;
      if (record && typeof record.src === 'string' && record.src && !used.has(record.id)) used.set(record.id, place(record.src));
      if (typeof attrs.src === 'string' && attrs.src) attrs = { ...attrs, src: place(attrs.src) };
    } else if (node.type === 'pdfPage' && typeof node.attrs?.attachmentId === 'string') {
      const index = Math.max(1, Math.floor(Number(node.attrs.page ?? 1)) || 1) - 1;
      const src = attachments.get(node.attrs.attachmentId)?.pageImages?.[index]?.src;
      const key = `${node.attrs.attachmentId}#${index}`;
      if (typeof src === 'string' && src && !usedPages.has(key)) usedPages.set(key, place(src));
    }
    const content = node.content?.map(mapContent);
    return { ...node, ...(attrs ? { attrs } : {}), ...(content ? { content } : {}) };
  };
  const chapters = view.chapters.map((chapter) => ({ ...chapter, content: mapContent(chapter.content) as typeof chapter.content }));
  return {
    ...view,
    chapters,
    images: (view.images ?? []).map((image) => ({ ...image, src: used.get(image.id) ?? '' })),
    attachments: (view.attachments ?? []).map((attachment) => ({
      ...attachment,
      pageImages: (attachment.pageImages ?? []).map((page) =>
        page && typeof page.src === 'string' ? { ...page, src: place(page.src) } : page,
      ),
    })),
  };
}
