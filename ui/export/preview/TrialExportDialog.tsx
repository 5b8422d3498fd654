// "Esporta (prova)": drafts in every format for reviews and checks. PDF and PDF/A open the
// preview; the other formats are built by their exporters and saved. Formats whose
// exporter is not given show "In arrivo".

import { useState } from 'react';
import { walk } from '../../model/content';
import type { Thesis } from '../../model/types';
import { errorText, t } from '../../text/i18n';
import { saveFile, writeFilesToFolder, type SaveResult } from '../../storage/fileops';
import { Dialog } from '../../storage/Dialog';
import { formatDuration } from '../exportview';
import { exportFileName } from '../filename';
import { allLanguages, chosenLanguages, LanguageChooser, thesisLanguages } from './LanguageChooser';
import type { PreviewRequest } from './PrintDialog';
import type { ToastKind } from '../../state/notices';

export type FileFormat = 'docx' | 'odt' | 'epub' | 'html' | 'md' | 'txt';

/** Builds one file of the thesis in one document language. */
export type FileExporter = (thesis: Thesis, lang: string) => Promise<Uint8Array | string>;

const fileFormats: ReadonlyArray<{ id: FileFormat; label: string; filter: string; mime: string }> = [
  { id: 'docx', label: 'Word (.docx)', filter: 'Word', mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' },
  { id: 'odt', label: 'LibreOffice (.odt)', filter: 'OpenDocument', mime: 'application/vnd.oasis.opendocument.text' },
  { id: 'epub', label: 'eBook (.epub)', filter: 'EPUB', mime: 'application/epub+zip' },
  { id: 'html', label: 'Sito web (.html)', filter: 'HTML', mime: 'text/html' },
  { id: 'md', label: 'Markdown (.md)', filter: 'Markdown', mime: 'text/markdown' },
  { id: 'txt', label: 'Solo testo (.txt)', filter: 'Testo', mime: 'text/plain' },
];

export interface TrialExportDialogProps {
  thesis: Thesis;
  /** The thesis is frozen for the print shop: the QR setting cannot change. */
  frozen: boolean;
  /** The exporters that exist; the others show "In arrivo". */
  exporters: Partial<Record<FileFormat, FileExporter>>;
  /** Store pending edits, then open the preview. */
  onPreview(request: PreviewRequest): void;
  onOpenTypography(): void;
  /** Writes `qrCodes` (the store's `updateMeta`). */
  onQrModeChange(mode: 'footer' | 'appendix' | 'off'): void;
  /** Writes a transcript's `appendix` (the store's `updateTranscript`). */
  onTranscriptAppendix(id: string, appendix: boolean): void;
  /** Stores pending edits before a file is built. */
  flushEdits?(): void;
  /** Licence level of an image licence id (`bad` counts in the warning). */
  licenceLevel?(license: string): string;
  notify(text: string, kind?: ToastKind): void;
  onClose(): void;
  /** Replaceable for tests. */
  save?: { saveFile: typeof saveFile; writeFilesToFolder: typeof writeFilesToFolder };
}

/** Figures whose image is missing or has a licence of level `bad`. */
export function figuresToCheck(thesis: Thesis, licenceLevel?: (license: string) => string): number {
  const images = new Map(thesis.images.map((image) => [image.id, image]));
  let count = 0;
  for (const chapter of thesis.chapters) {
    walk(chapter.content, (node) => {
      if (node.type !== 'figure') return;
      const imageId = node.attrs?.imageId;
      if (typeof imageId !== 'string' || !imageId) return;
      const image = images.get(imageId);
      if (!image || (licenceLevel && licenceLevel(image.license) === 'bad')) count++;
    });
  }
  return count;
}

export function TrialExportDialog(props: TrialExportDialogProps) {
  const { thesis } = props;
  const [choice, setChoice] = useState(thesisLanguages(thesis)[0]);
  const [busy, setBusy] = useState<FileFormat | null>(null);
  const warn = figuresToCheck(thesis, props.licenceLevel);
  const languages = chosenLanguages(thesis, choice);
  const multilingual = thesisLanguages(thesis).length > 1;
  const io = props.save ?? { saveFile, writeFilesToFolder };

  const preview = (pdfaFirst: boolean) =>
    props.onPreview({ title: t('Esporta (prova) — anteprima'), languages, selection: null, pdfaFirst });

  const exportFile = async (format: (typeof fileFormats)[number], exporter: FileExporter) => {
    props.flushEdits?.();
    setBusy(format.id);
    try {
      let result: SaveResult | string;
      if (choice === allLanguages) {
        const files = [];
        for (const lang of languages)
          files.push({
            name: exportFileName(thesis.meta.title, format.id, { lang, multilingual }),
            data: await exporter(thesis, lang),
            mime: format.mime,
          });
        result = await io.writeFilesToFolder(files);
      } else {
        const data = await exporter(thesis, choice);
        result = await io.saveFile({
          defaultName: exportFileName(thesis.meta.title, format.id, { lang: choice, multilingual }),
          filters: [{ name: format.filter, extensions: [format.id] }],
          data,
          mime: format.mime,
        });
      }
      if (result === 'downloaded') props.notify(t('File esportato nei download'), 'ok');
      else if (result) props.notify(t('Esportazione di prova completata'), 'ok');
    } catch (error) {
      props.notify(t('Esportazione non riuscita: {msg}', { msg: errorText(error) }), 'error');
    } finally {
      setBusy(null);
    }
  };

  const qrMode = thesis.meta.qrCodes === 'appendix' || thesis.meta.qrCodes === 'off' ? thesis.meta.qrCodes : 'footer';
  const card = (key: string, label: string, onClick: (() => void) | null, extra?: string) => (
    <button
      type="button"
      key={key}
      className="gx-format-card"
      onClick={onClick ?? undefined}
      disabled={busy !== null || !onClick}
      aria-busy={busy === key}
    >
      {busy === key ? <span className="velmar-spinner" aria-hidden="true" /> : null}
      <span className="gx-format-label">{t(label)}</span>
      {extra ? <span className="gx-format-extra">{t(extra)}</span> : null}
    </button>
  );

  return (
    <Dialog title={t('Esporta (prova)')} onClose={props.onClose}>
      <p className="gx-hint">
        {t('Le esportazioni di prova servono per bozze, revisioni e controlli: non modificano la tesi e non entrano nelle statistiche.')}
      </p>
      {warn > 0 && (
        <p className="gx-warning" role="alert">
          {t(
            '{n} figura ha la licenza ancora da verificare. Controlla nel gestore immagini prima della consegna.|{n} figure hanno la licenza ancora da verificare. Controlla nel gestore immagini prima della consegna.',
            { n: warn },
          )}
        </p>
      )}
      <LanguageChooser thesis={thesis} value={choice} onChange={setChoice} allowAll />
      <fieldset disabled={props.frozen}>
        <legend>{t('Codici QR dei link (PDF e Word)')}</legend>
        {(
          [
            ['footer', 'A piè di pagina, accanto al link'],
            ['appendix', 'In appendice, tutti insieme'],
            ['off', 'Nessun codice QR'],
          ] as const
        ).map(([value, label]) => (
          <label key={value}>
            <input type="radio" name="gx-qr-mode" checked={qrMode === value} onChange={() => props.onQrModeChange(value)} /> {t(label)}
          </label>
        ))}
        <p className="gx-hint">{t('Chi legge la tesi stampata inquadra il codice con il telefono e apre il link o il video.')}</p>
      </fieldset>
      {thesis.transcripts.length > 0 && (
        <fieldset>
          <legend>{t('Appendici: sbobinature integrali')}</legend>
          {thesis.transcripts.map((transcript) => (
            <label key={transcript.id}>
              <input
                type="checkbox"
                checked={Boolean(transcript.appendix)}
                onChange={(event) => props.onTranscriptAppendix(transcript.id, event.target.checked)}
              />{' '}
              {String(transcript.title ?? '')}
              {typeof transcript.durationSec === 'number' ? ` · ${formatDuration(transcript.durationSec)}` : ''}
              {transcript.publicUrl ? ` · ${t('con QR')}` : ''}
            </label>
          ))}
        </fieldset>
      )}
      <div className="gx-format-cards">
        {card('typography', 'Tipografia — versione definitiva', props.onOpenTypography)}
        {card('pdf', 'PDF e stampa', () => preview(false))}
        {card('pdfa', 'PDF/A (archiviazione)', () => preview(true))}
        {fileFormats.map((format) => {
          const exporter = props.exporters[format.id];
          return exporter
            ? card(format.id, format.label, () => void exportFile(format, exporter))
            : card(format.id, format.label, null, 'In arrivo');
        })}
        {card('soon', 'In arrivo', null, 'LaTeX · RTF · FB2. Nel frattempo esporta in Word, ODT o EPUB.')}
      </div>
    </Dialog>
  );
}
