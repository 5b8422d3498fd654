// The five file exporters of the trial export dialog: ODT, EPUB, web site, Markdown and
// plain text. Each is loaded on first use, so their libraries stay out of the start-up.

import type { Thesis } from '../../../model/types';
import type { ExportContextOptions } from '../../context';
import { buildExportView, type ExportViewHooks } from '../../exportview';
import type { FileExporter, FileFormat } from '../../preview/TrialExportDialog';

export interface FormatOptions extends ExportContextOptions {
  viewHooks?: ExportViewHooks;
}

/** The exporters of the five formats, keyed by the dialog's format ids. */
export function formatExporters(options: FormatOptions = {}): Partial<Record<FileFormat, FileExporter>> {
  const { viewHooks, ...contextOptions } = options;
  const web = (thesis: Thesis, lang: string) => buildExportView(thesis, lang, 'web', viewHooks);
  const print = (thesis: Thesis, lang: string) => buildExportView(thesis, lang, 'print', viewHooks);
  return {
    html: async (thesis, lang) => (await import('../../site/site')).buildSite(web(thesis, lang), contextOptions),
    odt: async (thesis, lang) => (await import('../../odt/odt')).exportOdt(web(thesis, lang), contextOptions),
    epub: async (thesis, lang) => (await import('../../epub/epub')).exportEpub(web(thesis, lang), contextOptions),
    md: async (thesis, lang) => (await import('../../markdown/markdown')).buildMarkdown(print(thesis, lang), contextOptions),
    txt: async (thesis, lang) => (await import('../../plaintext/plaintext')).buildPlainText(print(thesis, lang), contextOptions),
  };
}
