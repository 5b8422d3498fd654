// The PDF waiting in the PDF import dialog; cleared when the dialog closes.

import { create } from 'zustand';
import { useWindow } from '../state/windowStore';

export interface PendingPdf {
  name: string;
  bytes: Uint8Array;
}

export const usePdfImport = create<{ file: PendingPdf | null }>()(() => ({ file: null }));

/** Opens the PDF import dialog for a file. */
export function openPdfImport(name: string, bytes: Uint8Array): void {
  usePdfImport.setState({ file: { name, bytes } });
  useWindow.getState().openDialog('pdfImport');
}

export function clearPdfImport(): void {
  usePdfImport.setState({ file: null });
}
