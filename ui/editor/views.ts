import { ReactNodeViewRenderer } from '@tiptap/react';
import { Anchor, Cite, Footnote, Xref } from './inlinenodes';
import { Figure, PdfPage, SurveyReport } from './blocknodes';
import { AnchorChip, CiteChip, FootnoteChip, XrefChip } from './chips';
import type { ContentExtensionParts } from './schema';
import type { ViewContext } from './viewcontext';
import { FigureView } from './FigureView';
import { PdfPageView } from './PdfPageView';
import { SurveyReportView } from './SurveyReportView';

/** The content nodes with the chapter editor's views, sharing one view context. */
export function viewParts(context: ViewContext): ContentExtensionParts {
  return {
    anchor: Anchor.extend({
      addNodeView:
        () =>
        ({ node }) =>
          new AnchorChip(node, context),
    }),
    xref: Xref.extend({
      addNodeView:
        () =>
        ({ node }) =>
          new XrefChip(node, context),
    }),
    cite: Cite.extend({
      addNodeView:
        () =>
        ({ node }) =>
          new CiteChip(node, context),
    }),
    footnote: Footnote.extend({
      addNodeView:
        () =>
        ({ node }) =>
          new FootnoteChip(node, context),
    }),
    figure: Figure.extend({
      addOptions: () => ({ context }),
      addNodeView: () => ReactNodeViewRenderer(FigureView),
    }),
    pdfPage: PdfPage.extend({
      addOptions: () => ({ context }),
      addNodeView: () => ReactNodeViewRenderer(PdfPageView),
    }),
    surveyReport: SurveyReport.extend({
      addOptions: () => ({ context }),
      addNodeView: () => ReactNodeViewRenderer(SurveyReportView),
    }),
  };
}
