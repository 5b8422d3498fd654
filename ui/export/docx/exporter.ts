// The trial-export dialog's Word exporter: the thesis in one document language as a .docx file.

import type { Thesis } from '../../model/types';
import { buildExportView } from '../exportview';
import { exportDocx } from './docx';

export async function docxExporter(thesis: Thesis, lang: string): Promise<Uint8Array> {
  return exportDocx(buildExportView(thesis, lang, 'print'));
}
