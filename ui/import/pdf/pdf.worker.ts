// pdf.js's worker as a module of this bundle, so that it is served like every other script.
import 'pdfjs-dist/build/pdf.worker.min.mjs';
