// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { HttpHost } from '../services/testing/httpHost';
import { json, startLoopback, text, type Loopback } from '../services/testing/loopback';
import { newThesis } from '../model/thesis';
import { initialThesisState, useThesis } from '../state/thesisStore';
import type { Source } from '../model/types';
import { defaultSettings, useSettings } from '../storage/settingsStore';
import { BibliographyPanel, type BibliographyPanelProps } from './BibliographyPanel';
import { BibliographySettings } from './BibliographySettings';
import { CiteDialog, type CiteDialogProps } from './CiteDialog';
import { SourceDialog, type SourceDialogProps } from './SourceDialog';
import { rode as sharedRode } from '../citations/testing/sources';

const rode: Source = { ...sharedRode, createdAt: 1 };
const bianchi: Source = {
  id: 'bianchi',
  type: 'article',
  authors: [{ family: 'Bianchi', given: 'Anna' }],
  title: 'Città lente',
  container: 'Rivista urbana',
  year: '2020',
  doi: '10.1000/abc',
  createdAt: 2,
};

afterEach(cleanup);

describe('source dialog', () => {
  let server: Loopback;
  beforeAll(async () => {
    server = await startLoopback();
  });
  afterAll(() => server.close());
  beforeEach(() => {
    server.routes.clear();
    installTransport(new HttpHost());
    useSettings.setState({
      settings: {
        ...defaultSettings(),
        crossrefServer: `${server.url}/cr`,
        openLibraryServer: `${server.url}/ol`,
        googleBooksServer: `${server.url}/gb`,
      },
      loaded: true,
    });
  });
  afterEach(() => {
    installTransport(undefined);
    useSettings.setState({ settings: defaultSettings(), loaded: false });
  });

  function open(props: Partial<SourceDialogProps> = {}) {
    const handlers = { onSave: vi.fn(), onCancel: vi.fn(), notify: vi.fn() };
    render(<SourceDialog source={null} styleId="umanistico" lang="it" {...handlers} {...props} />);
    return handlers;
  }
  const lookupBox = () => screen.getByPlaceholderText('Incolla un DOI, un ISBN o l’indirizzo di una pagina web');

  it('fills the form from a DOI through the services in the settings, previews and adds', async () => {
    server.routes.set(
      `/cr/works/${encodeURIComponent('10.1000/abc')}`,
      json(200, {
        status: 'ok',
        'message-type': 'work',
        message: {
          DOI: '10.1000/abc',
          type: 'journal-article',
          title: ['Città lente'],
          author: [{ family: 'Bianchi', given: 'Anna' }],
          'container-title': ['Rivista urbana'],
          issued: { 'date-parts': [[2020]] },
          volume: '4',
        },
      }),
    );
    const { onSave } = open();
    expect(screen.getByText('Oppure compila i campi qui sotto.')).toBeTruthy();
    fireEvent.change(lookupBox(), { target: { value: 'https://doi.org/10.1000/abc' } });
    expect(screen.getByText('DOI riconosciuto: i dati arrivano da Crossref.')).toBeTruthy();
    fireEvent.keyDown(lookupBox(), { key: 'Enter' });
    await waitFor(() => expect((screen.getByLabelText('Titolo') as HTMLInputElement).value).toBe('Città lente'));
    expect((screen.getByLabelText('Rivista') as HTMLInputElement).value).toBe('Rivista urbana');
    expect((screen.getByLabelText('Autori') as HTMLInputElement).value).toBe('Bianchi, Anna');
    expect(screen.getByText('Anteprima', { exact: false }).textContent).toBe('Anteprima · Umanistico italiano (note)');
    expect(screen.getByTestId('source-preview').innerHTML).toBe(
      '<span>Bianchi, Anna, «Città lente», in </span><i>Rivista urbana</i><span>, 4 (2020).</span>',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Aggiungi alla bibliografia' }));
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({
        type: 'article',
        title: 'Città lente',
        doi: '10.1000/abc',
        authors: [{ family: 'Bianchi', given: 'Anna' }],
      }),
    );
  });

  it('keeps the form when an ISBN is not found, and names the failure of other look-ups', async () => {
    server.routes.set('/ol/api/books', json(200, {}));
    server.routes.set('/gb/books/v1/volumes', json(200, { kind: 'books#volumes', totalItems: 0 }));
    open();
    fireEvent.change(screen.getByLabelText('Titolo'), { target: { value: 'Scritto a mano' } });
    fireEvent.change(lookupBox(), { target: { value: '978-88-06-21925-3' } });
    expect(screen.getByText('ISBN riconosciuto: i dati arrivano da Open Library.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Compila' }));
    expect((await screen.findByRole('alert')).textContent).toBe('ISBN non trovato: compila i dati a mano.');
    expect((screen.getByLabelText('Titolo') as HTMLInputElement).value).toBe('Scritto a mano');
    server.routes.set('/pagina', text(503, 'busy'));
    fireEvent.change(lookupBox(), { target: { value: `${server.url}/pagina` } });
    expect(screen.getByText('Indirizzo web: Velmar legge titolo, autore e data dalla pagina.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Compila' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Ricerca non riuscita (HTTP 503). Controlla l’identificativo o compila a mano.',
    );
  });

  it('needs a title to save and shows the fields of each type', () => {
    const { onSave, notify } = open();
    expect((screen.getByRole('button', { name: 'Compila' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Aggiungi alla bibliografia' }));
    expect(notify).toHaveBeenCalledWith('Inserisci almeno il titolo', 'warn');
    expect(onSave).not.toHaveBeenCalled();
    const labels = () => Array.from(document.querySelectorAll('.source-field label')).map((label) => label.textContent);
    expect(labels()).toEqual([
      'Tipo',
      'Autori',
      'Titolo',
      'Editore',
      'Luogo di edizione',
      'Anno',
      'Edizione (n.)',
      'ISBN',
      'DOI',
      'Indirizzo web',
      'Nota personale',
    ]);
    fireEvent.change(screen.getByLabelText('Tipo'), { target: { value: 'chapter' } });
    expect(labels().slice(3, -1)).toEqual([
      'Titolo del volume',
      'Curatori',
      'Editore',
      'Luogo di edizione',
      'Anno',
      'Pagine (es. 45-67)',
      'ISBN',
      'DOI',
    ]);
    fireEvent.change(screen.getByLabelText('Tipo'), { target: { value: 'web' } });
    expect(labels().slice(3, -1)).toEqual(['Nome del sito', 'Anno', 'Indirizzo web', 'Consultato il']);
    expect((screen.getByLabelText('Consultato il') as HTMLInputElement).type).toBe('date');
  });

  it('edits a source without the look-up box and saves the parsed names', () => {
    const { onSave } = open({ source: rode });
    expect(screen.getByText('Modifica fonte')).toBeTruthy();
    expect(screen.queryByPlaceholderText('Incolla un DOI, un ISBN o l’indirizzo di una pagina web')).toBeNull();
    fireEvent.change(screen.getByLabelText('Autori'), { target: { value: 'Rode, Primo; Anna Bianchi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Salva' }));
    expect(onSave.mock.calls[0][0]).toMatchObject({
      title: 'Se questo è un uomo',
      authors: [
        { family: 'Rode', given: 'Primo' },
        { family: 'Bianchi', given: 'Anna' },
      ],
    });
  });
});

describe('cite dialog', () => {
  function open(props: Partial<CiteDialogProps> = {}) {
    const handlers = { onApply: vi.fn(), onNewSource: vi.fn(), onCancel: vi.fn() };
    render(<CiteDialog sources={[bianchi, rode]} styleId="umanistico" lang="it" editing={null} {...handlers} {...props} />);
    return handlers;
  }
  const options = () => screen.getAllByRole('option').map((option) => option.textContent);

  it('with no sources offers to add the first one', () => {
    const { onNewSource } = open({ sources: [] });
    expect(
      screen.getByText('La bibliografia è vuota. Aggiungi una fonte (basta un DOI, un ISBN o un indirizzo web) e poi citala.'),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Aggiungi la prima fonte' }));
    expect(onNewSource).toHaveBeenCalled();
  });

  it('lists sources in bibliography order, previews the first note and inserts with the trimmed locator', () => {
    const { onApply } = open();
    expect(options()).toEqual([
      'Bianchi, Anna, «Città lente», in Rivista urbana (2020).',
      'Rode, Primo, Se questo è un uomo, Einaudi, Torino 1958.',
    ]);
    const insert = screen.getByRole('button', { name: 'Inserisci citazione' }) as HTMLButtonElement;
    expect(insert.disabled).toBe(true);
    fireEvent.click(screen.getAllByRole('option')[1]);
    const locator = screen.getByLabelText('Pagina (es. 23 o 23-25)');
    fireEvent.change(locator, { target: { value: ' 23-25 ' } });
    expect(screen.getByText('In nota apparirà (prima citazione)')).toBeTruthy();
    expect(screen.getByTestId('cite-preview').textContent).toBe('P. Rode, Se questo è un uomo, Einaudi, Torino 1958, pp. 23–25.');
    fireEvent.keyDown(locator, { key: 'Enter' });
    expect(onApply).toHaveBeenCalledWith('rode', '23-25');
  });

  it('filters by author and title plus container; a double click chooses and applies', () => {
    const { onApply } = open();
    fireEvent.change(screen.getByPlaceholderText('Cerca per autore o titolo…'), { target: { value: 'URBANA' } });
    expect(options()).toHaveLength(1);
    fireEvent.doubleClick(screen.getAllByRole('option')[0]);
    expect(onApply).toHaveBeenCalledWith('bianchi', '');
  });

  it('edits a citation from its source and locator; author-date styles preview the reference', () => {
    const { onApply } = open({ editing: { sourceId: 'rode', locator: '12' }, styleId: 'apa' });
    expect(screen.getByText('Modifica citazione')).toBeTruthy();
    expect(screen.getByText('Nel testo apparirà')).toBeTruthy();
    expect(screen.getByTestId('cite-preview').textContent).toBe('(Rode, 1958, p. 12)');
    fireEvent.click(screen.getByRole('button', { name: 'Aggiorna' }));
    expect(onApply).toHaveBeenCalledWith('rode', '12');
  });

  it('starts from a pending source when inserting; an unknown one chooses nothing', () => {
    open({ initialSourceId: 'bianchi' });
    expect(screen.getAllByRole('option')[0].getAttribute('aria-selected')).toBe('true');
    cleanup();
    open({ initialSourceId: 'gone' });
    expect(screen.getAllByRole('option').every((option) => option.getAttribute('aria-selected') === 'false')).toBe(true);
  });
});

describe('bibliography panel', () => {
  beforeEach(() => {
    useThesis.setState(initialThesisState);
    useThesis.getState().load({ ...newThesis({ title: 'Tesi' }), sources: [] }, null);
  });

  function mount(props: Partial<BibliographyPanelProps> = {}) {
    const handlers = {
      onAdd: vi.fn(),
      onEdit: vi.fn(),
      onCite: vi.fn(),
      onRemove: vi.fn(),
      onOpenStyleSettings: vi.fn(),
      notify: vi.fn(),
      confirm: vi.fn(() => true),
      onImport: vi.fn((list) => useThesis.getState().addSources(list)),
    };
    const view = render(<BibliographyPanel sources={[]} styleId="chicago" lang="it" citeCount={{}} {...handlers} {...props} />);
    return { ...handlers, view };
  }

  const many = (count: number): Source[] =>
    Array.from({ length: count }, (_, i) => ({
      id: `s${i}`,
      type: 'book',
      authors: [{ family: `Autore${i}`, given: '' }],
      title: `Titolo ${i}`,
      isbn: `97888000000${i}`,
    }));

  it('shows the empty hint, the style and its link', () => {
    const { onOpenStyleSettings } = mount();
    expect(
      screen.getByText('Aggiungi libri, articoli e siti: incolla un DOI, un ISBN o un indirizzo e Velmar compila i dati da solo.'),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Chicago (note e bibliografia)' }));
    expect(onOpenStyleSettings).toHaveBeenCalled();
  });

  it('has a search field from six sources on, matching label, container, DOI and ISBN', () => {
    mount({ sources: many(5) });
    expect(screen.queryByPlaceholderText('Cerca per autore, titolo, DOI…')).toBeNull();
    cleanup();
    mount({ sources: [...many(5), bianchi] });
    const search = screen.getByPlaceholderText('Cerca per autore, titolo, DOI…');
    fireEvent.change(search, { target: { value: '10.1000/ABC' } });
    expect(document.querySelectorAll('.bib-item')).toHaveLength(1);
    fireEvent.change(search, { target: { value: '978880000003' } });
    expect(document.querySelector('.bib-item')!.getAttribute('data-source')).toBe('s3');
    fireEvent.change(search, { target: { value: 'nessuno' } });
    expect(screen.getByText('Nessun risultato.')).toBeTruthy();
  });

  it('lists entries with type and citations, and asks before deleting', async () => {
    const { onRemove, confirm, onCite, onEdit } = mount({ sources: [rode, bianchi], citeCount: { rode: 2 } });
    const items = Array.from(document.querySelectorAll('.bib-item'));
    expect(items.map((item) => item.querySelector('.bib-entry')!.textContent)).toEqual([
      'Bianchi, Anna. «Città lente.» Rivista urbana (2020). https://doi.org/10.1000/abc.',
      'Rode, Primo. Se questo è un uomo. Torino: Einaudi, 1958.',
    ]);
    expect(items.map((item) => item.querySelector('.bib-meta')!.textContent)).toEqual([
      'Articolo di rivista · non citata',
      'Libro · citata 2×',
    ]);
    fireEvent.click(items[1].querySelector('button')!);
    expect(onCite).toHaveBeenCalledWith('rode');
    fireEvent.click(screen.getAllByRole('button', { name: 'Modifica' })[0]);
    expect(onEdit).toHaveBeenCalledWith('bianchi');
    fireEvent.click(screen.getAllByRole('button', { name: 'Elimina' })[1]);
    await waitFor(() => expect(onRemove).toHaveBeenCalledWith('rode'));
    expect(confirm).toHaveBeenCalledWith('La fonte è citata 2 volte: le citazioni resteranno segnalate come non valide. Eliminarla?');
    confirm.mockReturnValue(false);
    fireEvent.click(screen.getAllByRole('button', { name: 'Elimina' })[0]);
    await waitFor(() => expect(confirm).toHaveBeenLastCalledWith('Eliminare la fonte?'));
    expect(onRemove).toHaveBeenCalledTimes(1);
  });

  it('shows text from files and services as text, never as markup', () => {
    mount({ sources: [{ id: 'x', type: 'book', title: '<img src=x onerror="alert(1)">Titolo', publisher: '<b>Editore</b>' }] });
    const entry = document.querySelector('.bib-entry')!;
    expect(entry.querySelector('img, b')).toBeNull();
    expect(entry.textContent).toBe('<img src=x onerror="alert(1)">Titolo. <b>Editore</b>.');
  });

  it('imports a .bib twice: the second time everything is already present; unread entries are reported', async () => {
    const bib = '@book{a, title={Uno}, year=2001}\n@article{b, title={Due}, doi={10.1/x}}\n@book{c, author={Senza, Titolo}}\n';
    const { notify, onImport } = mount({ pickFile: async () => ({ name: 'export.bib', text: bib }) });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Importa' })));
    expect(notify).toHaveBeenCalledWith('2 fonti importate', 'ok');
    expect(notify).toHaveBeenCalledWith('1 voce non letta: riga 3 c: voce senza titolo', 'warn');
    expect(useThesis.getState().project!.sources.map((source) => source.title)).toEqual(['Uno', 'Due']);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Importa' })));
    expect(notify).toHaveBeenCalledWith('0 fonti importate (2 già presenti)', 'ok');
    expect(onImport).toHaveBeenCalledTimes(2);
  });

  it('reads .json names as CSL-JSON and reports unreadable files', async () => {
    const { notify } = mount({ pickFile: async () => ({ name: 'EXPORT.JSON', text: '[{"type":"book","title":"Tre"}]' }) });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Importa' })));
    expect(notify).toHaveBeenCalledWith('1 fonte importata', 'ok');
    cleanup();
    const second = mount({ pickFile: async () => ({ name: 'rotto.json', text: '{"items": [' }) });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Importa' })));
    expect(second.notify.mock.calls[0][0]).toMatch(/^File non leggibile: JSON non valido/);
    expect(second.notify.mock.calls[0][1]).toBe('error');
    expect(second.onImport).not.toHaveBeenCalled();
  });
});

describe('settings tab bibliografia', () => {
  it('shows a sample per style from the first source or the sample book, and writes changes', () => {
    const onChange = vi.fn();
    const values = { citationStyle: 'umanistico', bibliographyTitle: 'Bibliografia', bibliographyMode: 'cited', notesRestart: 'chapter' };
    const { rerender } = render(<BibliographySettings values={values} sampleSource={null} lang="it" onChange={onChange} />);
    expect(screen.getByTestId('sample-umanistico').textContent).toBe('P. Rode, Se questo è un uomo, Einaudi, Torino 1958, p. 23.');
    expect(screen.getByTestId('sample-chicago').textContent).toBe('Primo Rode, Se questo è un uomo (Torino: Einaudi, 1958), 23.');
    expect(screen.getByTestId('sample-apa').textContent).toBe('(Rode, 1958, p. 23)');
    expect(screen.getByTestId('sample-mla').textContent).toBe('(Rode 23)');
    expect(screen.getByRole('radio', { name: /Umanistico/ }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('radio', { name: /APA 7/ }));
    expect(onChange).toHaveBeenLastCalledWith({ citationStyle: 'apa' });
    fireEvent.click(screen.getByLabelText('Tutte quelle inserite'));
    expect(onChange).toHaveBeenLastCalledWith({ bibliographyMode: 'all' });
    fireEvent.click(screen.getByLabelText('Continua per tutta la tesi'));
    expect(onChange).toHaveBeenLastCalledWith({ notesRestart: 'continuous' });
    fireEvent.change(screen.getByLabelText('Titolo della bibliografia'), { target: { value: 'Opere citate' } });
    expect(onChange).toHaveBeenLastCalledWith({ bibliographyTitle: 'Opere citate' });
    rerender(<BibliographySettings values={values} sampleSource={bianchi} lang="en" onChange={onChange} />);
    expect(screen.getByTestId('sample-apa').textContent).toBe('(Bianchi, 2020, p. 23)');
  });
});
