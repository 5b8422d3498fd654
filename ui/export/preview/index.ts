export { PrintPreview, type PrintPreviewProps, type ToastKind } from './PrintPreview';
export { PrintDialog, type PrintDialogProps, type PreviewRequest } from './PrintDialog';
export { TrialExportDialog, figuresToCheck, type TrialExportDialogProps, type FileExporter, type FileFormat } from './TrialExportDialog';
export { LanguageChooser, thesisLanguages, chosenLanguages, allLanguages } from './LanguageChooser';
export { previewDocument, measuredPages, measuresPages, type PreviewSelection, type PreviewDocument } from './document';
export { paginate, chapterPageCounts, type Pagination, type PaginateRequest } from './paginate';
export { savePdfAFromHost, savePdfAFromPickedFile, pdfaFileName, pdfaSavedText, defaultPdfASaveDeps, type PdfASaveDeps, type PdfAOutcome } from './pdfasave';
