// Saving the paginated thesis as PDF/A: the host prints the page to PDF, the web UI
// converts it and saves it. Without a host that can print, the user prints and picks
// the saved file (the two-step fallback).

import { base64ToBytes } from '../../bridge/base64';
import { BridgeError, invoke, isHost } from '../../bridge/bridge';
import { pickBinaryFile, saveFile, type FileFilter, type PickedBinary, type SaveRequest, type SaveResult } from '../../storage/fileops';
import type { PaperFormat } from '../paper';
import { convertToPdfA, looksLikePdf, PdfAError, type PdfAInfo } from '../pdfa';

export const pdfaSavedText = 'PDF/A salvato: pronto per l’archiviazione e il deposito';
export const pdfaFilters: FileFilter[] = [{ name: 'PDF/A', extensions: ['pdf'] }];

/** What a PDF/A save needs from outside: replaced in tests. */
export interface PdfASaveDeps {
  isHost(): boolean;
  invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T>;
  saveFile(request: SaveRequest): Promise<SaveResult>;
  pickPdf(): Promise<PickedBinary | null>;
  convert(input: Uint8Array, info: PdfAInfo): Promise<Uint8Array>;
}

export const defaultPdfASaveDeps: PdfASaveDeps = {
  isHost,
  invoke,
  saveFile,
  pickPdf: () => pickBinaryFile([{ name: 'PDF', extensions: ['pdf'] }]),
  convert: convertToPdfA,
};

/** "Tesi.pdf" → "Tesi (PDF-A).pdf". */
export function pdfaFileName(pdfName: string): string {
  return pdfName.replace(/\.pdf$/i, '') + ' (PDF-A).pdf';
}

/** `saved` (a path or a download), `cancelled` at the save dialog, or `fallback`. */
export type PdfAOutcome = { kind: 'saved'; where: string } | { kind: 'cancelled' } | { kind: 'fallback' };

async function convertAndSave(bytes: Uint8Array, info: PdfAInfo, pdfName: string, deps: PdfASaveDeps): Promise<PdfAOutcome> {
  const converted = await deps.convert(bytes, info);
  const where = await deps.saveFile({ defaultName: pdfaFileName(pdfName), filters: pdfaFilters, data: converted, mime: 'application/pdf' });
  return where ? { kind: 'saved', where } : { kind: 'cancelled' };
}

/**
 * Step one: print through the host and convert. Answers `fallback` without a host or when
 * the host cannot print ("unsupported", "timeout"); other failures throw.
 */
export async function savePdfAFromHost(
  paper: PaperFormat,
  info: PdfAInfo,
  pdfName: string,
  deps: PdfASaveDeps = defaultPdfASaveDeps,
): Promise<PdfAOutcome> {
  if (!deps.isHost()) return { kind: 'fallback' };
  let base64: string;
  try {
    base64 = await deps.invoke<string>('print_to_pdf', { widthPt: paper.widthPt, heightPt: paper.heightPt });
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    if (/unsupported|timeout/i.test(message)) return { kind: 'fallback' };
    throw error instanceof BridgeError ? new PdfAError('failed', message) : error;
  }
  return convertAndSave(base64ToBytes(base64), info, pdfName, deps);
}

/** Step two of the fallback: convert a PDF the user saved and picks. */
export async function savePdfAFromPickedFile(
  info: PdfAInfo,
  pdfName: string,
  deps: PdfASaveDeps = defaultPdfASaveDeps,
): Promise<PdfAOutcome> {
  const picked = await deps.pickPdf();
  if (!picked) return { kind: 'cancelled' };
  if (!looksLikePdf(picked.bytes)) throw new PdfAError('not-pdf', 'Il file non è un PDF leggibile');
  return convertAndSave(picked.bytes, info, pdfName, deps);
}
