import type { AnyExtension } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import TextAlign from '@tiptap/extension-text-align';
import Youtube from '@tiptap/extension-youtube';
import { Anchor, Cite, Footnote, Xref } from './inlinenodes';
import { Figure, PdfPage, SurveyReport } from './blocknodes';
import { BlockMarkers } from './markers';
import { UniqueIds } from './uniqueids';
import { isAllowedHref } from '../model/links';

// The extension set that defines chapter content. The chapter editor adds its views, paste
// and drop handling, placeholder and counts on top of it; headless uses (tests, imports,
// conversions) take it as it is.

export const LINK_REL = 'noopener noreferrer';

export interface ContentExtensionParts {
  figure: AnyExtension;
  pdfPage: AnyExtension;
  surveyReport: AnyExtension;
  anchor: AnyExtension;
  xref: AnyExtension;
  cite: AnyExtension;
  footnote: AnyExtension;
}

const plainParts: ContentExtensionParts = {
  figure: Figure,
  pdfPage: PdfPage,
  surveyReport: SurveyReport,
  anchor: Anchor,
  xref: Xref,
  cite: Cite,
  footnote: Footnote,
};

/** The schema's extensions in their fixed order; `parts` replaces node extensions (views). */
export function contentExtensions(parts: Partial<ContentExtensionParts> = {}): AnyExtension[] {
  const p = { ...plainParts, ...parts };
  return [
    StarterKit.configure({
      heading: { levels: [2, 3] },
      code: false,
      codeBlock: false,
      link: {
        autolink: true,
        openOnClick: false,
        linkOnPaste: true,
        defaultProtocol: 'https',
        HTMLAttributes: { target: null, rel: LINK_REL, class: null },
        isAllowedUri: (url) => isAllowedHref(url),
        shouldAutoLink: (url) => /^[a-z][a-z0-9+.-]*:\/\//i.test(url) || /\.[a-z]{2,}/i.test(url),
      },
    }),
    TextAlign.configure({ types: ['heading', 'paragraph'] }),
    Youtube.configure({ width: 560, height: 315, nocookie: true, addPasteHandler: true }),
    BlockMarkers,
    UniqueIds,
    p.anchor,
    p.xref,
    p.figure,
    p.cite,
    p.footnote,
    p.pdfPage,
    p.surveyReport,
  ];
}
