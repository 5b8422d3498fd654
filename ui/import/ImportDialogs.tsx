// The dialogs of this feature by name, for the shell to mount on demand.
import './import.css';
import { ImportDocumentDialog } from './ImportDocumentDialog';
import { ImageEditDialog } from './ImageEditDialog';
import { ImageImportDialog } from './ImageImportDialog';
import { PdfImportDialog } from './PdfImportDialog';

export { ImagesPanel } from './ImagesPanel';

export function ImportDialog({ name }: { name: string }) {
  if (name === 'pdfImport') return <PdfImportDialog />;
  if (name === 'imageImport') return <ImageImportDialog />;
  if (name === 'imageEdit') return <ImageEditDialog />;
  return <ImportDocumentDialog />;
}
