// pdf.js for the window: the library and its worker load on first use.

import type { PdfLib } from './pdfdoc';

let loading: Promise<PdfLib> | null = null;

export function loadPdfLib(): Promise<PdfLib> {
  loading ??= (async () => {
    const lib = await import('pdfjs-dist');
    lib.GlobalWorkerOptions.workerPort = new Worker(new URL('./pdf.worker.ts', import.meta.url), { type: 'module' });
    return lib;
  })();
  return loading;
}
