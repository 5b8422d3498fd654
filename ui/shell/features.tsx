// The dialogs, panels and settings tabs that belong to other subsystems, mounted by the shell.
import { useState } from 'react';
import { getActiveEditor } from '../editor/activeeditor';
import { findNodeById, updateNodeById } from '../editor/editing';
import { BibliographyPanel } from '../bibliography/BibliographyPanel';
import { BibliographySettings } from '../bibliography/BibliographySettings';
import { CiteDialog } from '../bibliography/CiteDialog';
import { SourceDialog } from '../bibliography/SourceDialog';
import { bibliographyList } from '../citations/entries';
import type { BibliographyEntry } from '../export/context';
import type { ExportView } from '../export/exportview';
import { PrintDialog, type PreviewRequest } from '../export/preview/PrintDialog';
import { PrintPreview } from '../export/preview/PrintPreview';
import { TrialExportDialog } from '../export/preview/TrialExportDialog';
import { formatExporters } from '../export/formats/registry/exporters';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import type { NotesIndex } from '../model/types';
import { flushPendingEdits } from '../storage/thesisFiles';
import { confirmAction } from './confirm';

const store = () => useThesis.getState();
const view = () => useWindow.getState();

/** The language citations and the bibliography are written in while the thesis is shown. */
function useLabelLanguage(): string {
  return useThesis((s) => s.viewLang ?? s.project?.meta.docLang ?? s.project?.meta.languages.primary ?? 'it');
}

/** The printed bibliography of an export view. Stable, so the preview does not re-paginate. */
export function printedBibliography(view: ExportView, notesIndex: NotesIndex): BibliographyEntry[] {
  return bibliographyList(view, notesIndex, view.meta.docLang).map((item) => ({ sourceId: item.source.id, runs: item.runs }));
}

export function CiteFeatureDialog() {
  const thesis = useThesis((s) => s.project!);
  const citeId = useWindow((s) => s.editingCiteId);
  const initialSourceId = useWindow((s) => s.editingSourceId);
  const lang = useLabelLanguage();
  const editor = getActiveEditor();
  const node = citeId && editor ? findNodeById(editor.state.doc, citeId)?.node : null;
  const editing = node ? { sourceId: String(node.attrs.sourceId ?? ''), locator: String(node.attrs.locator ?? '') } : null;
  return (
    <CiteDialog
      sources={thesis.sources}
      styleId={thesis.meta.citationStyle}
      lang={lang}
      editing={editing}
      initialSourceId={initialSourceId}
      onApply={(sourceId, locator) => {
        const active = getActiveEditor();
        if (active) {
          if (editing && citeId) updateNodeById(active, citeId, { sourceId, locator });
          else active.chain().focus().insertCite(sourceId, locator).run();
        }
        view().closeDialog();
      }}
      onNewSource={() => view().openDialog('source')}
      onCancel={() => view().closeDialog()}
    />
  );
}

export function SourceFeatureDialog() {
  const thesis = useThesis((s) => s.project!);
  const sourceId = useWindow((s) => s.editingSourceId);
  const lang = useLabelLanguage();
  const source = sourceId ? (thesis.sources.find((s) => s.id === sourceId) ?? null) : null;
  return (
    <SourceDialog
      source={source}
      styleId={thesis.meta.citationStyle}
      lang={lang}
      notify={notify}
      onSave={(fields) => {
        if (source) store().updateSource(source.id, fields);
        else store().addSource(fields);
        view().closeDialog();
      }}
      onCancel={() => view().closeDialog()}
    />
  );
}

export function SourcesPanel() {
  const thesis = useThesis((s) => s.project!);
  const citeCount = useThesis((s) => s.notesIndex.citeCount);
  const lang = useLabelLanguage();
  return (
    <BibliographyPanel
      sources={thesis.sources}
      styleId={thesis.meta.citationStyle}
      lang={lang}
      citeCount={citeCount}
      onAdd={() => view().openDialog('source')}
      onEdit={(sourceId) => view().openDialog('source', { sourceId })}
      onCite={(sourceId) => view().openDialog('cite', { sourceId })}
      onRemove={(sourceId) => store().removeSource(sourceId)}
      onImport={(sources) => store().addSources(sources)}
      onOpenStyleSettings={() => view().openDialog('settings', { tab: 'bibliografia' })}
      notify={notify}
      confirm={confirmAction}
    />
  );
}

export function BibliographySettingsTab() {
  const thesis = useThesis((s) => s.project!);
  const lang = useLabelLanguage();
  const { citationStyle, bibliographyTitle, bibliographyMode, notesRestart } = thesis.meta;
  return (
    <BibliographySettings
      values={{ citationStyle, bibliographyTitle, bibliographyMode, notesRestart }}
      sampleSource={thesis.sources[0] ?? null}
      lang={lang}
      onChange={(patch) => store().updateMeta(patch)}
    />
  );
}

/** The print dialog or the trial export dialog, then the preview it asks for; neither changes the thesis. */
export function PrintFeature({ trial }: { trial: boolean }) {
  const thesis = useThesis((s) => s.project!);
  const currentChapterId = useThesis((s) => s.currentChapterId);
  const [request, setRequest] = useState<PreviewRequest | null>(null);
  const close = () => view().closeDialog();
  if (request) {
    return (
      <PrintPreview
        thesis={thesis}
        title={request.title}
        languages={request.languages}
        selection={request.selection}
        pdfaFirst={request.pdfaFirst}
        onClose={close}
        onMeasured={(pages) => view().setMeasuredPages(pages)}
        // Printing and trial exports are not exports: a PDF/A saved here changes nothing in
        // the thesis and stays out of the statistics (only the final version records one).
        notify={notify}
        bibliography={printedBibliography}
      />
    );
  }
  if (trial) {
    return (
      <TrialExportDialog
        thesis={thesis}
        frozen={thesis.frozen !== null}
        exporters={{
          ...formatExporters({ bibliography: printedBibliography }),
          docx: async (thesis, lang) => (await import('../export/docx/exporter')).docxExporter(thesis, lang),
        }}
        onPreview={setRequest}
        onOpenTypography={() => view().openDialog('typography')}
        onQrModeChange={(mode) => store().updateMeta({ qrCodes: mode })}
        onTranscriptAppendix={(id, appendix) => store().updateTranscript(id, { appendix })}
        flushEdits={flushPendingEdits}
        notify={notify}
        onClose={close}
      />
    );
  }
  return <PrintDialog thesis={thesis} currentChapterId={currentChapterId} onPreview={setRequest} onClose={close} />;
}
