import { useEffect } from 'react';
import { create } from 'zustand';
import { documentExtensions } from './convert';
import { importDocument } from './importDocument';
import { loadPdfLib } from './pdf/pdfjs';
import { pdfTextContent } from './pdf/pdftext';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { Dialog } from '../storage/Dialog';
import { pickBinaryFile } from '../storage/fileops';
import { errorText, t } from '../text/i18n';

const readPdf = async (bytes: Uint8Array) => pdfTextContent(await loadPdfLib(), bytes);

let running = false;
/** The file being imported, shown while the import runs. */
const useImportRun = create<{ name: string | null }>()(() => ({ name: null }));

/** The document import command: asks for a file, then imports it while showing that it works. */
export function ImportDocumentDialog() {
  const name = useImportRun((s) => s.name);
  useEffect(() => {
    // One chooser even when the effect runs twice (strict mode).
    if (running) return;
    running = true;
    pickBinaryFile([{ name: t('Documenti'), extensions: documentExtensions }])
      .then(async (picked) => {
        if (!picked) return;
        useImportRun.setState({ name: picked.name });
        await importDocument(picked.name, picked.bytes, readPdf);
      })
      .catch((error: unknown) => notify(t('Importazione non riuscita: {msg}', { msg: errorText(error) }), 'error'))
      .finally(() => {
        running = false;
        useImportRun.setState({ name: null });
        // Opening the PDF dialog has already replaced this one.
        if (useWindow.getState().dialog === 'import') useWindow.getState().closeDialog();
      });
  }, []);
  if (!name) return null;
  return (
    <Dialog title={t('Importa da Word, PDF o Markdown')} layout="plain">
      <p className="import-progress">
        <span className="velmar-spinner" aria-hidden="true" /> {t('Importo «{file}»…', { file: name })}
      </p>
    </Dialog>
  );
}
