// The print preview: the thesis laid out as pages over the whole window, with printing,
// PDF/A saving and, for several languages, a language menu.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import type { MeasuredPages } from '../../state/windowStore';
import type { Thesis } from '../../model/types';
import { t } from '../../text/i18n';
import { languageName } from '../labels';
import { pdfaFailureText } from '../pdfa';
import '../fonts.css';
import './preview.css';
import {
  measuredPages,
  measuresPages,
  previewDocument,
  type PreviewDocument,
  type PreviewDocumentOptions,
  type PreviewSelection,
} from './document';
import { chapterPageCounts, type Pagination } from './paginate';
import { paginateByUnits, type UnitPaginateRequest } from './unitpaginate';
import {
  defaultPdfASaveDeps,
  pdfaSavedText,
  savePdfAFromHost,
  savePdfAFromPickedFile,
  type PdfAOutcome,
  type PdfASaveDeps,
} from './pdfasave';

import type { ToastKind } from '../../state/notices';

export interface PrintPreviewProps extends PreviewDocumentOptions {
  thesis: Thesis;
  /** The overlay's title ("Stampa", "Esporta (prova) — anteprima", …). */
  title: string;
  /** Languages to offer, the first shown first; more than one adds the language menu. */
  languages: readonly string[];
  selection?: PreviewSelection | null;
  /** PDF/A is the main action (the trial export's PDF/A card, the final version). */
  pdfaFirst?: boolean;
  onClose(): void;
  /** Page counts of the whole thesis in the primary language (the store's `setMeasuredPages`). */
  onMeasured?(pages: Record<string, MeasuredPages>): void;
  /** After a PDF/A file was saved (path, or "downloaded"). */
  onPdfaSaved?(where: string, lang: string): void;
  notify?(text: string, kind?: ToastKind): void;
  /** Replaceable for tests. */
  paginateImpl?(request: UnitPaginateRequest): Promise<Pagination>;
  pdfaDeps?: PdfASaveDeps;
  print?(): void;
}

type RenderState = { kind: 'rendering'; done: number; total: number } | { kind: 'ready'; pages: number } | { kind: 'error' };
type PdfAState = 'idle' | 'busy' | 'fallback';

/** Marks the page as printing while the preview is open, and restores it after. */
function usePrintingPage(fileTitle: string) {
  useEffect(() => {
    const body = document.body;
    const root = document.documentElement;
    const hadClass = body.classList.contains('is-printing');
    const oldDir = root.getAttribute('dir');
    const oldTitle = document.title;
    body.classList.add('is-printing');
    root.classList.add('is-printing');
    root.setAttribute('dir', 'ltr');
    return () => {
      if (!hadClass) {
        body.classList.remove('is-printing');
        root.classList.remove('is-printing');
      }
      if (oldDir === null) root.removeAttribute('dir');
      else root.setAttribute('dir', oldDir);
      document.title = oldTitle;
    };
  }, []);
  useEffect(() => {
    document.title = fileTitle;
  }, [fileTitle]);
}

export function PrintPreview(props: PrintPreviewProps) {
  const { languages, selection, onClose, onMeasured, notify, bibliography, viewHooks } = props;
  // The thesis as it was when the preview opened: later store changes (the active-time
  // sampler, the measured pages written back) must not start the pagination over.
  const [thesis] = useState(props.thesis);
  const [lang, setLang] = useState(languages[0] ?? thesis.meta.languages?.primary ?? 'it');
  const [render, setRender] = useState<RenderState>({ kind: 'rendering', done: 0, total: 0 });
  const [pdfa, setPdfa] = useState<PdfAState>('idle');
  const hostRef = useRef<HTMLDivElement>(null);
  const doc: PreviewDocument = useMemo(
    () => previewDocument(thesis, lang, selection, { bibliography, viewHooks }),
    [thesis, lang, selection, bibliography, viewHooks],
  );
  usePrintingPage(doc.pdfName.replace(/\.pdf$/i, ''));

  const paginateImpl = props.paginateImpl ?? paginateByUnits;
  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    let cancelled = false;
    let pagination: Pagination | null = null;
    const abort = new AbortController();
    setRender({ kind: 'rendering', done: 0, total: 0 });
    setPdfa('idle');
    const onUnit = (done: number, total: number) => {
      if (!cancelled) setRender({ kind: 'rendering', done, total });
    };
    paginateImpl({ html: doc.html, css: doc.css, lang: doc.lang, host, signal: abort.signal, onUnit })
      .then((result) => {
        pagination = result;
        if (cancelled) {
          result.teardown();
          return;
        }
        setRender({ kind: 'ready', pages: result.pages });
        if (onMeasured && measuresPages(thesis, lang, selection))
          onMeasured(measuredPages(thesis, chapterPageCounts(result.pageElements())));
      })
      .catch((error: unknown) => {
        if (cancelled) return;
        console.error('Impaginazione non riuscita', error);
        setRender({ kind: 'error' });
      });
    return () => {
      cancelled = true;
      abort.abort();
      pagination?.teardown();
      host.replaceChildren();
    };
    // A new language or document re-renders from scratch.
  }, [doc, paginateImpl]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const finish = useCallback(
    (outcome: PdfAOutcome) => {
      if (outcome.kind === 'fallback') {
        setPdfa('fallback');
        return;
      }
      setPdfa('idle');
      if (outcome.kind === 'saved') {
        notify?.(t(pdfaSavedText), 'ok');
        props.onPdfaSaved?.(outcome.where, lang);
      }
    },
    [notify, props.onPdfaSaved, lang], // eslint-disable-line react-hooks/exhaustive-deps
  );

  const deps = props.pdfaDeps ?? defaultPdfASaveDeps;
  const saveFromHost = async () => {
    setPdfa('busy');
    try {
      finish(await savePdfAFromHost(doc.paper, doc.pdfaInfo, doc.pdfName, deps));
    } catch (error) {
      notify?.(pdfaFailureText(error), 'error');
      setPdfa('fallback');
    }
  };
  const saveFromPicked = async () => {
    setPdfa('busy');
    try {
      const outcome = await savePdfAFromPickedFile(doc.pdfaInfo, doc.pdfName, deps);
      finish(outcome.kind === 'cancelled' ? { kind: 'cancelled' } : outcome);
    } catch (error) {
      notify?.(pdfaFailureText(error), 'error');
      setPdfa('idle');
    }
  };
  // In the app the host's print dialog opens on the thesis paper with no margins (the
  // webview's own would take the default paper and the printer's margins, and every page
  // would spill onto a second sheet); a browser prints with the page's @page size.
  const print = () => {
    if (props.print) return props.print();
    if (!deps.isHost()) return window.print();
    deps.invoke('print_dialog', { widthPt: doc.paper.widthPt, heightPt: doc.paper.heightPt }).catch((error: unknown) => {
      console.error('Finestra di stampa non disponibile', error);
      window.print();
    });
  };

  const ready = render.kind === 'ready';
  const status =
    render.kind === 'rendering'
      ? t('Impaginazione in corso…')
      : render.kind === 'error'
        ? t('Impaginazione non riuscita')
        : t(
            '{n} pagina · per il PDF scegli «Salva come PDF» nella finestra di stampa|{n} pagine · per il PDF scegli «Salva come PDF» nella finestra di stampa',
            { n: render.pages },
          );
  const printButton = (
    <button type="button" key="print" className={props.pdfaFirst ? undefined : 'gx-primary'} onClick={print} disabled={!ready}>
      {t('Stampa / Salva PDF')}
    </button>
  );
  const pdfaButton = (
    <button
      type="button"
      key="pdfa"
      className={props.pdfaFirst ? 'gx-primary' : undefined}
      title={t('PDF/A-2b: il formato d’archivio richiesto per il deposito della tesi')}
      onClick={saveFromHost}
      disabled={!ready || pdfa === 'busy'}
      aria-busy={pdfa === 'busy'}
    >
      {pdfa === 'busy' ? <span className="velmar-spinner" aria-hidden="true" /> : null}
      {t('Salva PDF/A')}
    </button>
  );

  return createPortal(
    <div className="gx-preview" role="dialog" aria-modal="true" aria-label={props.title}>
      <div className="gx-preview-bar">
        <span className="gx-preview-title">{props.title}</span>
        {languages.length > 1 && (
          <select aria-label={t('Lingua')} value={lang} onChange={(event) => setLang(event.target.value)}>
            {languages.map((code) => (
              <option key={code} value={code}>
                {languageName(code)}
              </option>
            ))}
          </select>
        )}
        <span className="gx-preview-status" role="status">
          {status}
          {render.kind === 'rendering' && render.total > 0 && (
            <progress className="gx-preview-progress" max={render.total} value={render.done} aria-label={t('Impaginazione in corso…')} />
          )}
        </span>
        {props.pdfaFirst ? [pdfaButton, printButton] : [printButton, pdfaButton]}
        <button type="button" onClick={onClose}>
          {t('Chiudi anteprima')}
        </button>
      </div>
      {pdfa === 'fallback' && (
        <div className="gx-preview-fallback" role="region" aria-label={t('PDF/A in due passi')}>
          <strong>{t('PDF/A in due passi')}</strong>{' '}
          {t('1. Stampa con «Stampa / Salva PDF» e scegli «Salva come PDF». 2. Scegli qui il file salvato: diventa PDF/A.')}{' '}
          <button type="button" onClick={print}>
            {t('Stampa / Salva PDF')}
          </button>{' '}
          <button type="button" onClick={saveFromPicked}>
            {t('Scegli il PDF salvato…')}
          </button>{' '}
          <button type="button" onClick={() => setPdfa('idle')}>
            {t('Chiudi')}
          </button>
        </div>
      )}
      <div className="gx-preview-scroll">
        <div className={render.kind === 'rendering' ? 'gx-preview-host is-paginating' : 'gx-preview-host'} ref={hostRef} />
      </div>
    </div>,
    document.body,
  );
}
