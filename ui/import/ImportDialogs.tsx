// The dialogs of this feature by name, for the shell to mount on demand.
import { ImportDocumentDialog } from './ImportDocumentDialog';
import { PdfImportDialog } from './PdfImportDialog';

export function ImportDialog({ name }: { name: string }) {
  if (name === 'pdfImport') return <PdfImportDialog />;
  return <ImportDocumentDialog />;
}
