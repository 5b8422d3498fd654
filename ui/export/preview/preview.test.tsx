// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PDFDocument } from 'pdf-lib';
import { bytesToBase64 } from '../../bridge/base64';
import { BridgeError } from '../../bridge/bridge';
import { chapterWords } from '../../model/content';
import { sampleThesis } from '../testing/sample';
import type { PaginateRequest, Pagination } from './paginate';
import { PrintPreview, type PrintPreviewProps } from './PrintPreview';
import { PrintDialog } from './PrintDialog';
import { TrialExportDialog } from './TrialExportDialog';
import type { PdfASaveDeps } from './pdfasave';
import { convertToPdfA } from '../pdfa';

afterEach(cleanup);

/** Writes one fake page per chapter id listed, as Paged.js would. */
function fakePaginate(pagesOf: string[][], fail = false) {
  return async (request: PaginateRequest): Promise<Pagination> => {
    if (fail) throw new Error('layout');
    for (const ids of pagesOf) {
      const page = document.createElement('div');
      page.className = 'pagedjs_page';
      for (const id of ids) {
        const section = document.createElement('section');
        section.setAttribute('data-chapter-id', id);
        page.appendChild(section);
      }
      request.host.appendChild(page);
    }
    return {
      pages: pagesOf.length,
      pageElements: () => Array.from(request.host.querySelectorAll<HTMLElement>('.pagedjs_page')),
      teardown: () => request.host.replaceChildren(),
    };
  };
}

async function onePagePdf(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.addPage([595.28, 841.89]);
  return doc.save();
}

function deps(overrides: Partial<PdfASaveDeps>): PdfASaveDeps {
  return {
    isHost: () => true,
    invoke: async () => {
      throw new BridgeError('failed', 'print_to_pdf', 'unsupported');
    },
    saveFile: vi.fn(async () => '/tmp/out.pdf'),
    pickPdf: async () => null,
    convert: convertToPdfA,
    ...overrides,
  };
}

function preview(props: Partial<PrintPreviewProps> = {}) {
  const thesis = props.thesis ?? sampleThesis();
  const handlers = { onClose: vi.fn(), onMeasured: vi.fn(), notify: vi.fn(), onPdfaSaved: vi.fn() };
  const view = render(
    <PrintPreview
      thesis={thesis}
      title="Stampa"
      languages={['it']}
      paginateImpl={fakePaginate([['chIntro001'], ['chapter002'], ['chapter002', 'chapter003'], ['chapter003']])}
      {...handlers}
      {...props}
    />,
  );
  return { thesis, ...handlers, view };
}

describe('print preview', () => {
  it('marks the page while open, shows the page total, measures chapters, and restores on close', async () => {
    document.title = 'Velmar';
    const { thesis, onMeasured, view, onClose } = preview();
    expect(document.body.classList.contains('is-printing')).toBe(true);
    expect(document.documentElement.getAttribute('dir')).toBe('ltr');
    expect(document.title).toBe('La città lenta');
    await screen.findByText('4 pagine · per il PDF scegli «Salva come PDF» nella finestra di stampa');
    expect(onMeasured).toHaveBeenCalledWith({
      chIntro001: { pages: 1, words: chapterWords(thesis.chapters[0]) },
      chapter002: { pages: 2, words: chapterWords(thesis.chapters[1]) },
      chapter003: { pages: 2, words: chapterWords(thesis.chapters[2]) },
    });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
    view.unmount();
    expect(document.body.classList.contains('is-printing')).toBe(false);
    expect(document.documentElement.hasAttribute('dir')).toBe(false);
    expect(document.title).toBe('Velmar');
  });

  it('does not measure a partial print or a secondary language', async () => {
    const partial = preview({ selection: { chapters: ['chapter003'], front: true, back: true } });
    await screen.findByText(/4 pagine/);
    expect(partial.onMeasured).not.toHaveBeenCalled();
    cleanup();
    const thesis = sampleThesis({ meta: { languages: { primary: 'it', secondary: ['en'] } } });
    const secondary = preview({ thesis, languages: ['en', 'it'] });
    await screen.findByText(/4 pagine/);
    expect(secondary.onMeasured).not.toHaveBeenCalled();
    // The language menu re-renders from scratch in the primary language, which measures.
    fireEvent.change(screen.getByLabelText('Lingua'), { target: { value: 'it' } });
    await waitFor(() => expect(secondary.onMeasured).toHaveBeenCalledTimes(1));
  });

  it('paginates the thesis as it was when opened, once, and stops a pagination it leaves', async () => {
    const requests: PaginateRequest[] = [];
    const fake = fakePaginate([['chIntro001']]);
    const paginateImpl = vi.fn(async (request: PaginateRequest) => {
      requests.push(request);
      return fake(request);
    });
    const { thesis, onMeasured, view } = preview({ paginateImpl });
    await screen.findByText(/1 pagina ·/);
    // The measured pages written back (and the active-time sampler) give the store a new thesis.
    view.rerender(
      <PrintPreview
        thesis={{ ...thesis, stats: { ...thesis.stats } }}
        title="Stampa"
        languages={['it']}
        paginateImpl={paginateImpl}
        onClose={() => {}}
        onMeasured={onMeasured}
      />,
    );
    await act(async () => {});
    expect(paginateImpl).toHaveBeenCalledTimes(1);
    expect(requests[0].signal?.aborted).toBe(false);
    view.unmount();
    expect(requests[0].signal?.aborted).toBe(true);
  });

  it('shows the error state when pagination fails', async () => {
    const { onMeasured } = preview({ paginateImpl: fakePaginate([], true) });
    await screen.findByText('Impaginazione non riuscita');
    expect((screen.getByRole('button', { name: 'Salva PDF/A' }) as HTMLButtonElement).disabled).toBe(true);
    expect(onMeasured).not.toHaveBeenCalled();
  });

  it('saves PDF/A printed by the host under the PDF/A name', async () => {
    const pdf = await onePagePdf();
    const invoke = vi.fn(async () => bytesToBase64(pdf));
    const d = deps({ invoke: invoke as PdfASaveDeps['invoke'] });
    const { notify, onPdfaSaved } = preview({ pdfaDeps: d });
    await screen.findByText(/4 pagine/);
    fireEvent.click(screen.getByRole('button', { name: 'Salva PDF/A' }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('PDF/A salvato: pronto per l’archiviazione e il deposito', 'ok'));
    expect(invoke).toHaveBeenCalledWith('print_to_pdf', { widthPt: 595.28, heightPt: 841.89 });
    const request = (d.saveFile as ReturnType<typeof vi.fn>).mock.calls[0][0];
    expect(request.defaultName).toBe('La città lenta (PDF-A).pdf');
    expect(request.filters).toEqual([{ name: 'PDF/A', extensions: ['pdf'] }]);
    const saved = await PDFDocument.load(request.data, { updateMetadata: false });
    expect(saved.getTitle()).toBe('La città lenta');
    expect(onPdfaSaved).toHaveBeenCalledWith('/tmp/out.pdf', 'it');
  });

  it("prints through the host's dialog on the thesis paper, and through the webview without a host", async () => {
    const invoke = vi.fn(async () => 'printed');
    const hostPreview = preview({
      thesis: sampleThesis({ layout: { paper: 'A5' } }),
      pdfaDeps: deps({ invoke: invoke as PdfASaveDeps['invoke'] }),
    });
    await screen.findByText(/4 pagine/);
    fireEvent.click(screen.getByRole('button', { name: 'Stampa / Salva PDF' }));
    expect(invoke).toHaveBeenCalledWith('print_dialog', { widthPt: 419.53, heightPt: 595.28 });
    hostPreview.view.unmount();
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    preview({ pdfaDeps: deps({ isHost: () => false }) });
    await screen.findByText(/4 pagine/);
    fireEvent.click(screen.getByRole('button', { name: 'Stampa / Salva PDF' }));
    expect(print).toHaveBeenCalledTimes(1);
    print.mockRestore();
  });

  it.each([
    ['no host', deps({ isHost: () => false }), null],
    ['a host that cannot print', deps({}), null],
    [
      'a host that timed out',
      deps({
        invoke: async () => {
          throw new BridgeError('failed', 'print_to_pdf', 'timeout');
        },
      }),
      null,
    ],
    [
      'a failing host',
      deps({
        invoke: async () => {
          throw new BridgeError('failed', 'print_to_pdf', 'finestra mancante');
        },
      }),
      'PDF/A non riuscito: finestra mancante',
    ],
  ])('moves to the two-step fallback with %s', async (_name, d, toast) => {
    const { notify } = preview({ pdfaDeps: d });
    await screen.findByText(/4 pagine/);
    fireEvent.click(screen.getByRole('button', { name: 'Salva PDF/A' }));
    await screen.findByRole('region', { name: 'PDF/A in due passi' });
    if (toast) expect(notify).toHaveBeenCalledWith(toast, 'error');
    else expect(notify).not.toHaveBeenCalled();
  });

  it('refuses a picked file that is not a PDF and converts one that is', async () => {
    const pdf = await onePagePdf();
    let picked: Uint8Array = Uint8Array.from([60, 104, 116, 109, 108, 62]);
    const d = deps({ isHost: () => false, pickPdf: async () => ({ name: 'x.pdf', path: null, bytes: picked }) });
    const { notify } = preview({ pdfaDeps: d });
    await screen.findByText(/4 pagine/);
    fireEvent.click(screen.getByRole('button', { name: 'Salva PDF/A' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Scegli il PDF salvato…' }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('PDF/A non riuscito: Il file non è un PDF leggibile', 'error'));
    expect(d.saveFile).not.toHaveBeenCalled();
    // Back to idle: the fallback starts again from the button.
    expect(screen.queryByRole('region', { name: 'PDF/A in due passi' })).toBeNull();
    picked = pdf;
    fireEvent.click(screen.getByRole('button', { name: 'Salva PDF/A' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Scegli il PDF salvato…' }));
    await waitFor(() => expect(d.saveFile).toHaveBeenCalled());
  });
});

describe('print dialog', () => {
  it('opens the preview for the whole thesis or a chosen part', () => {
    const thesis = sampleThesis();
    const onPreview = vi.fn();
    render(<PrintDialog thesis={thesis} currentChapterId="chapter002" onPreview={onPreview} onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Anteprima e stampa' }));
    expect(onPreview).toHaveBeenLastCalledWith({ title: 'Stampa', languages: ['it'], selection: null, pdfaFirst: false });
    fireEvent.click(screen.getByLabelText('Capitoli a scelta'));
    const button = screen.getByRole('button', { name: 'Anteprima e stampa' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText(/2\. Risultati/));
    fireEvent.click(screen.getByLabelText('Includi bibliografia, collegamenti e ringraziamenti finali'));
    fireEvent.click(button);
    expect(onPreview).toHaveBeenLastCalledWith({
      title: 'Stampa',
      languages: ['it'],
      selection: { chapters: ['chapter003'], front: true, back: false },
      pdfaFirst: false,
    });
    fireEvent.click(screen.getByLabelText('Solo il capitolo aperto'));
    fireEvent.click(button);
    expect(onPreview.mock.lastCall![0].selection.chapters).toEqual(['chapter002']);
  });

  it('offers the languages of a translated thesis with their completeness', () => {
    const thesis = sampleThesis({ meta: { languages: { primary: 'it', secondary: ['en'] } } });
    render(<PrintDialog thesis={thesis} currentChapterId={null} onPreview={() => {}} onClose={() => {}} />);
    const options = Array.from((screen.getByRole('combobox') as HTMLSelectElement).options).map((o) => o.textContent);
    expect(options[0]).toMatch(/principale$/);
    expect(options[1]).toMatch(/ 0%$/);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'en' } });
    expect(screen.getByRole('note').textContent).toMatch(
      /^Traduzione non completa in: .+\. Le parti mancanti restano nella lingua principale\.$/,
    );
  });
});

describe('trial export dialog', () => {
  const base = () => ({
    frozen: false,
    onPreview: vi.fn(),
    onOpenTypography: vi.fn(),
    onQrModeChange: vi.fn(),
    onTranscriptAppendix: vi.fn(),
    notify: vi.fn(),
    onClose: vi.fn(),
  });

  it('shows missing exporters as coming soon and opens the preview for PDF/A', () => {
    const props = base();
    render(<TrialExportDialog thesis={sampleThesis()} exporters={{}} {...props} />);
    const word = screen.getByRole('button', { name: /Word \(\.docx\)/ }) as HTMLButtonElement;
    expect(word.disabled).toBe(true);
    expect(word.textContent).toContain('In arrivo');
    fireEvent.click(screen.getByRole('button', { name: /PDF\/A \(archiviazione\)/ }));
    expect(props.onPreview).toHaveBeenCalledWith({
      title: 'Esporta (prova) — anteprima',
      languages: ['it'],
      selection: null,
      pdfaFirst: true,
    });
    // One figure's library image is gone.
    expect(screen.getByRole('alert').textContent).toBe(
      '1 figura ha la licenza ancora da verificare. Controlla nel gestore immagini prima della consegna.',
    );
  });

  it('builds and saves a file with an existing exporter, and reports failures', async () => {
    const props = base();
    const saveFile = vi.fn(async () => '/tmp/t.md');
    const writeFilesToFolder = vi.fn(async () => '/tmp');
    let fail = false;
    const md = vi.fn(async (_t: unknown, lang: string) => {
      if (fail) throw new Error('disco pieno');
      return `# ${lang}`;
    });
    render(<TrialExportDialog thesis={sampleThesis()} exporters={{ md }} save={{ saveFile, writeFilesToFolder }} {...props} />);
    fireEvent.click(screen.getByRole('button', { name: /Markdown/ }));
    await waitFor(() => expect(props.notify).toHaveBeenCalledWith('Esportazione di prova completata', 'ok'));
    expect(saveFile).toHaveBeenCalledWith({
      defaultName: 'La città lenta.md',
      filters: [{ name: 'Markdown', extensions: ['md'] }],
      data: '# it',
      mime: 'text/markdown',
    });
    fail = true;
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /Markdown/ }));
    });
    await waitFor(() => expect(props.notify).toHaveBeenCalledWith('Esportazione non riuscita: disco pieno', 'error'));
  });

  it('writes one file per language into a folder for all languages, primary first', async () => {
    const props = base();
    const saveFile = vi.fn();
    const writeFilesToFolder = vi.fn(async () => 'downloaded' as const);
    const thesis = sampleThesis({ meta: { languages: { primary: 'it', secondary: ['en'] } } });
    render(
      <TrialExportDialog
        thesis={thesis}
        exporters={{ txt: async (_t, lang) => lang }}
        save={{ saveFile, writeFilesToFolder }}
        {...props}
      />,
    );
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'all' } });
    fireEvent.click(screen.getByRole('button', { name: /Solo testo/ }));
    await waitFor(() => expect(props.notify).toHaveBeenCalledWith('File esportato nei download', 'ok'));
    const files = (writeFilesToFolder.mock.calls as unknown as Array<[Array<{ name: string; data: string }>]>)[0][0];
    expect(files.map((f) => [f.name.replace(/ - .*\./, ' - X.'), f.data])).toEqual([
      ['La città lenta - X.txt', 'it'],
      ['La città lenta - X.txt', 'en'],
    ]);
  });

  it('writes the QR setting unless frozen', () => {
    const props = base();
    const { unmount } = render(<TrialExportDialog thesis={sampleThesis()} exporters={{}} {...props} />);
    fireEvent.click(screen.getByLabelText('In appendice, tutti insieme'));
    expect(props.onQrModeChange).toHaveBeenCalledWith('appendix');
    unmount();
    render(<TrialExportDialog thesis={sampleThesis()} exporters={{}} {...props} frozen />);
    expect(screen.getByLabelText('Nessun codice QR').matches(':disabled')).toBe(true);
  });
});
