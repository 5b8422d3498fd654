// The whole text of a PDF as chapter content, for a thesis created from a PDF.

import { withTopLevelIds } from '../../editor/storing';
import type { DocNode } from '../../model/types';
import { openPdf, pdfToContent, type PdfLib } from './pdfdoc';

/** The PDF's pages rebuilt as content, or null when it holds no text (a scan). */
export async function pdfTextContent(lib: PdfLib, bytes: Uint8Array): Promise<DocNode | null> {
  const doc = await openPdf(lib, bytes);
  try {
    const { blocks } = await pdfToContent(doc, 1, doc.numPages);
    if (blocks.length === 0) return null;
    const content: DocNode = { type: 'doc', content: blocks };
    return withTopLevelIds(content) ?? content;
  } finally {
    void doc.destroy();
  }
}
