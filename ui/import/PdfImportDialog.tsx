import { useEffect, useState } from 'react';
import { fileStem } from './convert';
import { loadPdfLib } from './pdf/pdfjs';
import {
  clampRange,
  editableContent,
  inspectPdf,
  lockedAttachment,
  pageNodes,
  placeContent,
  type PdfMode,
  type PdfOverview,
  type PdfPlace,
} from './pdf/pdfimport';
import { clearPdfImport, usePdfImport } from './pdfImportStore';
import { flushActiveEditor } from '../editor/activeeditor';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { Dialog } from '../storage/Dialog';
import { errorText, t } from '../text/i18n';

/** The PDF import dialog: attach the pages as they are, or take their text into the thesis. */
export function PdfImportDialog() {
  const file = usePdfImport((s) => s.file);
  const [overview, setOverview] = useState<PdfOverview | null>(null);
  const [error, setError] = useState('');
  const [mode, setMode] = useState<PdfMode>('locked');
  const [all, setAll] = useState(true);
  const [from, setFrom] = useState(1);
  const [to, setTo] = useState(1);
  const [place, setPlace] = useState<PdfPlace>('cursor');
  const [step, setStep] = useState('');

  const close = () => {
    clearPdfImport();
    useWindow.getState().closeDialog();
  };

  useEffect(() => {
    if (!file) return;
    let live = true;
    let opened: PdfOverview | null = null;
    setOverview(null);
    setError('');
    loadPdfLib()
      .then((lib) => inspectPdf(lib, file.bytes))
      .then((found) => {
        opened = found;
        if (!live) return void found.doc.destroy();
        setOverview(found);
        setTo(found.pages);
      })
      .catch((e: unknown) => live && setError(errorText(e)));
    return () => {
      live = false;
      void opened?.doc.destroy();
    };
  }, [file]);

  if (!file) return null;
  const title = fileStem(file.name);
  const busy = step !== '';
  const pages = overview?.pages ?? 0;

  const run = async () => {
    if (!overview) return;
    flushActiveEditor();
    setError('');
    const range = all ? { from: 1, to: pages } : clampRange(from, to, pages);
    try {
      if (mode === 'editable') {
        const blocks = await editableContent(overview.doc, range.from, range.to, setStep);
        placeContent(blocks, place, title, true);
        notify(t('Testo di «{file}» integrato nella tesi: ora puoi modificarlo', { file: file.name }), 'ok');
      } else {
        const fields = await lockedAttachment(overview.doc, file.name, file.bytes, range.from, range.to, setStep);
        const attachment = useThesis.getState().addAttachment(fields);
        if (!attachment) throw new Error(t('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.'));
        placeContent(pageNodes(attachment.id, range.from, range.to), place, title, false);
        const n = range.to - range.from + 1;
        notify(
          n === 1
            ? t('1 pagina di «{file}» allegata, non modificabile', { file: file.name })
            : t('{n} pagine di «{file}» allegate, non modificabili', { n, file: file.name }),
          'ok',
        );
      }
      close();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setStep('');
    }
  };

  return (
    <Dialog
      title={t('Importa un PDF')}
      onClose={busy ? undefined : close}
      width="wide"
      footer={
        <>
          <button type="button" onClick={close} disabled={busy}>
            {t('Annulla')}
          </button>
          <button type="button" className="primary" onClick={() => void run()} disabled={busy || !overview}>
            {step || t('Importa')}
          </button>
        </>
      }
    >
      <div className="pdf-import">
        <div className="pdf-import-head">
          {overview?.thumbnail && <img className="pdf-import-thumb" src={overview.thumbnail.src} alt="" width={120} />}
          <div>
            <strong>{file.name}</strong>
            {overview && <div>{t('{n} pagine', { n: pages })}</div>}
            {!overview && !error && <div className="velmar-spinner" aria-label={t('Apro il PDF…')} />}
          </div>
        </div>
        {error && (
          <p className="dialog-error" role="alert">
            {error}
          </p>
        )}
        {overview && (
          <>
            <fieldset disabled={busy}>
              <legend>{t('Come vuoi inserire il documento nella tesi?')}</legend>
              <label className="choice">
                <input type="radio" name="pdf-mode" checked={mode === 'locked'} onChange={() => setMode('locked')} />
                <span>
                  <strong>{t('Allegato originale, non modificabile')}</strong>
                  <small>
                    {t(
                      'Le pagine entrano nel capitolo così come sono, una per pagina, e non si possono modificare. In fondo a ogni pagina compare la dicitura qui sotto.',
                    )}
                  </small>
                  <small className="pdf-import-notice">
                    {`${t('Documento originale allegato e non modificato')} · «${file.name}» · ${t('pagina {i} di {n}', { i: 1, n: pages })}`}
                  </small>
                </span>
              </label>
              <label className="choice">
                <input
                  type="radio"
                  name="pdf-mode"
                  checked={mode === 'editable'}
                  disabled={!overview.hasText}
                  onChange={() => setMode('editable')}
                />
                <span>
                  <strong>{t('Testo integrato e modificabile')}</strong>
                  <small>
                    {overview.hasText
                      ? t(
                          'Il testo diventa parte della tesi, con paragrafi e titoli: lo puoi correggere, citare e tradurre. Impaginazione, immagini e tabelle dell’originale non vengono conservate.',
                        )
                      : t('Questo PDF non contiene testo (è una scansione): si può solo allegare.')}
                  </small>
                </span>
              </label>
            </fieldset>
            <fieldset disabled={busy}>
              <legend>{t('Pagine')}</legend>
              <label className="choice">
                <input type="radio" name="pdf-pages" checked={all} onChange={() => setAll(true)} />
                {t('Tutte ({n})', { n: pages })}
              </label>
              <label className="choice">
                <input type="radio" name="pdf-pages" checked={!all} onChange={() => setAll(false)} />
                {t('Solo alcune')}
              </label>
              {!all && (
                <div className="pdf-import-range">
                  {t('Dalla pagina alla pagina')}{' '}
                  <input
                    type="number"
                    min={1}
                    max={pages}
                    value={from}
                    aria-label={t('Dalla pagina')}
                    onChange={(e) => setFrom(Number(e.target.value))}
                    onBlur={() => setFrom(clampRange(from, to, pages).from)}
                  />{' '}
                  <input
                    type="number"
                    min={1}
                    max={pages}
                    value={to}
                    aria-label={t('Alla pagina')}
                    onChange={(e) => setTo(Number(e.target.value))}
                    onBlur={() => setTo(clampRange(from, to, pages).to)}
                  />
                </div>
              )}
            </fieldset>
            <fieldset disabled={busy}>
              <legend>{t('Dove')}</legend>
              <label className="choice">
                <input type="radio" name="pdf-place" checked={place === 'cursor'} onChange={() => setPlace('cursor')} />
                {t('Nel capitolo aperto, dove si trova il cursore')}
              </label>
              <label className="choice">
                <input type="radio" name="pdf-place" checked={place === 'chapter'} onChange={() => setPlace('chapter')} />
                {t('In un nuovo capitolo «{title}»', { title })}
              </label>
            </fieldset>
          </>
        )}
      </div>
    </Dialog>
  );
}
