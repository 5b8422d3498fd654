import type { FigureAttrs, SurveyReportAttrs } from './blocknodes';

// Types of the commands the content nodes add to the editor.
declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    anchor: { insertAnchor: (label: string) => ReturnType };
    xref: { insertXref: (target: string) => ReturnType };
    cite: { insertCite: (sourceId: string, locator?: string) => ReturnType };
    footnote: { insertFootnote: (text?: string) => ReturnType };
    figure: { insertFigure: (attrs: FigureAttrs) => ReturnType };
    pdfPage: { insertPdfPages: (attachmentId: string, pages: readonly number[]) => ReturnType };
    surveyReport: { insertSurveyReport: (attrs: SurveyReportAttrs) => ReturnType };
  }
}
