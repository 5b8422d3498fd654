// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { HttpHost } from '../services/testing/httpHost';
import { startLoopback, text as textRoute, type Loopback } from '../services/testing/loopback';
import { bytesToBase64 } from '../bridge/base64';
import { installTransport } from '../bridge/bridge';
import { doc, makeEditor, p, text } from '../editor/testkit';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { defaultSettings, getSettings, useSettings } from '../storage/settingsStore';
import type { Problem } from './dictionaries/check';
import { catalogueFor } from './dictionaries/catalogue';
import { clearDictionaryCache } from './dictionaries/library';
import { clearSystemDictionaries, probeSystemDictionary } from './dictionaries/system';
import { ProofCache } from './checker';
import { CustomDictionaries, withCompanions } from './CustomDictionaries';
import { ProofPopover } from './ProofPopover';
import { Proofread, proofreadKey } from './proofread';
import { ProofBadge, ProofStatus } from './ProofStatus';
import { initialProofState, useProofStore } from './proofstore';
import { SpellingSettings } from './SpellingSettings';
import { proofStatus, type StatusInput } from './status';
import { setSpellerPort } from './dictionaries/spellerclient';
import { inProcessPort } from './dictionaries/spellerpage';

// The speller worker runs on the page here: tests have no Worker.
beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));

/** The host's proxy commands, plus its store, file dialog and file reading over maps. */
class Host extends HttpHost {
  readonly payloads = new Map<string, string>();
  readonly disk = new Map<string, string>();
  chosen: string[] = [];
  override async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    switch (cmd) {
      case 'dict_read':
        return this.payloads.get(String(args.id)) ?? null;
      case 'dict_write':
        this.payloads.set(String(args.id), String(args.contents));
        return null;
      case 'dict_delete':
        this.payloads.delete(String(args.id));
        return null;
      case 'settings_write':
        return null;
      case 'paths_exist':
        return (args.paths as string[]).map((path) => this.disk.has(path));
      case 'dialog_open':
        return this.chosen;
      case 'read_binary_file': {
        const body = this.disk.get(String(args.path));
        if (body === undefined) throw 'No such file or directory';
        return bytesToBase64(new TextEncoder().encode(body));
      }
      default:
        return super.invoke(cmd, args);
    }
  }
}

let host: Host;
beforeEach(() => {
  host = new Host(2000);
  installTransport(host);
  clearDictionaryCache();
  clearSystemDictionaries();
  useProofStore.setState(initialProofState);
  useSettings.setState({ settings: defaultSettings(), loaded: true });
});
afterEach(() => {
  cleanup();
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
  useThesis.setState(initialThesisState);
});

describe('status line', () => {
  const base: StatusInput = {
    spellcheck: 'languagetool',
    mode: 'languagetool',
    busy: false,
    error: null,
    count: 0,
    hasHunspell: false,
    languageName: 'Ungherese',
  };
  it.each([
    ['busy', { busy: true, error: 'x' }, 'Controllo in corso…'],
    ['the fallback note with dictionaries', { error: 'Nota', hasHunspell: true }, 'Nota'],
    ['a failure without dictionaries', { error: 'LanguageTool 429' }, 'Correttore non raggiungibile: riprova più tardi.'],
    [
      'a failure in mode dictionaries',
      { mode: 'dictionaries', error: 'Nota', hasHunspell: true },
      'Correttore non raggiungibile: riprova più tardi.',
    ],
    [
      'problems',
      { count: 4 },
      '{n} segnalazione nel capitolo: clic sulla parola sottolineata|{n} segnalazioni nel capitolo: clic sulle parole sottolineate',
    ],
    ['no problems', {}, 'Nessun errore trovato'],
    [
      'no dictionary',
      { spellcheck: 'dictionaries', mode: null },
      'Nessun dizionario personalizzato per {lang}: aggiungilo nelle impostazioni.',
    ],
    [
      'no LanguageTool code',
      { mode: null },
      'LanguageTool non supporta {lang}: puoi aggiungere un dizionario personalizzato nelle impostazioni.',
    ],
    ['native', { spellcheck: 'native', mode: null }, 'Correttore del sistema attivo'],
    ['off', { spellcheck: 'off', mode: null }, 'Correttore spento'],
    [
      'a failure with no dictionary on the computer either',
      { error: 'LanguageTool 500', systemDictionary: null },
      'Correttore non raggiungibile e nessun dizionario installato per {lang}: aggiungine uno nelle impostazioni.',
    ],
    [
      'a failure in mode dictionaries with no dictionary on the computer',
      { mode: 'dictionaries', error: 'x', hasHunspell: true, systemDictionary: null },
      'Correttore non raggiungibile: riprova più tardi.',
    ],
  ] as const)('shows %s', (_name, patch, expected) => {
    expect(proofStatus({ ...base, ...patch }).text).toBe(expected);
  });

  it.each([
    ['after a check with the system dictionary', {}, 'offline: dizionario di sistema'],
    ['not while a check runs', { busy: true }, null],
    ['not when the language is not checked', { mode: null }, null],
    ['not after a check without it', { usedSystemDictionary: null }, null],
  ] as const)('offline label: %s', (_name, patch, expected) => {
    const used: Partial<StatusInput> = { mode: 'dictionaries', hasHunspell: true, usedSystemDictionary: 'it_IT' };
    expect(proofStatus({ ...base, ...used, ...patch }).offline).toBe(expected);
  });

  it('fills the count and the language name', () => {
    useProofStore.setState({ proofCount: 3 });
    render(<ProofStatus language="it" />);
    expect(screen.getByRole('status').textContent).toBe('3 segnalazioni nel capitolo: clic sulle parole sottolineate');
    cleanup();
    useSettings.setState({ settings: { ...defaultSettings(), spellcheck: 'dictionaries' } });
    render(<ProofStatus language="de" />);
    expect(screen.getByRole('status').textContent).toBe('Nessun dizionario personalizzato per Tedesco: aggiungilo nelle impostazioni.');
  });

  it('badge counts suggestion cards first, else the problems, else nothing', () => {
    const { container, rerender } = render(<ProofBadge />);
    expect(container.textContent).toBe('');
    act(() => useProofStore.setState({ proofCount: 5 }));
    expect(screen.getByTitle('5 segnalazioni del correttore').textContent).toBe('5');
    rerender(<ProofBadge suggestionCount={2} />);
    expect(container.textContent).toBe('2');
  });
});

describe('popover', () => {
  const misspelt: Problem = {
    offset: 3,
    length: 4,
    message: 'Possibile errore di ortografia.',
    short: 'Ortografia',
    replacements: ['casa', 'cassa'],
    kind: 'spelling',
    ruleId: 'MORFOLOGIK',
  };
  const doubled: Problem = {
    offset: 7,
    length: 1,
    message: 'Spazio ripetuto.',
    short: '',
    replacements: [''],
    kind: 'style',
    ruleId: 'SPACES',
  };

  async function openOn(problem: Problem): Promise<Editor> {
    const cache = new ProofCache();
    const pending: Array<() => void> = [];
    const editor = makeEditor(doc(p(text('La csaa  bella.'))), [
      Proofread.configure({
        language: () => 'it',
        cache,
        checkers: { languageTool: async () => [misspelt, doubled], dictionary: async () => [] },
        setTimer: (run) => pending.push(run),
        clearTimer: () => {},
      }),
    ]);
    pending.shift()!();
    const decorationOf = () =>
      proofreadKey
        .getState(editor.state)!
        .find()
        .find((d) => (d.spec as { problem: Problem }).problem.ruleId === problem.ruleId);
    await waitFor(() => expect(decorationOf()).toBeDefined());
    render(<ProofPopover />);
    const decoration = decorationOf()!;
    const element = [...editor.view.dom.querySelectorAll('.proof')].find((el) => el.classList.contains(`proof-${problem.kind}`))!;
    const click = new MouseEvent('click', { clientX: 10, clientY: 10 });
    Object.defineProperty(click, 'target', { value: element });
    act(() => {
      editor.view.someProp('handleClick', (handle) => handle(editor.view, decoration.from + 1, click));
    });
    return editor;
  }

  it('opens under the word, replaces it and closes', async () => {
    const editor = await openOn(misspelt);
    const dialog = screen.getByRole('dialog');
    expect(dialog.className).toBe('proof-pop is-spelling');
    expect(dialog.textContent).toContain('Ortografia');
    expect(dialog.textContent).toContain('Possibile errore di ortografia.');
    expect(useProofStore.getState().popover).toMatchObject({ word: 'csaa', y: 6 });
    fireEvent.click(screen.getByText('casa'));
    expect(editor.getText()).toBe('La casa  bella.');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('labels an empty replacement and deletes with it', async () => {
    const editor = await openOn(doubled);
    expect(screen.queryByText('Aggiungi al dizionario')).toBeNull(); // spelling only
    fireEvent.click(screen.getByText('(elimina)'));
    expect(editor.getText()).toBe('La csaa bella.');
  });

  it('adds the word to the personal dictionary, ignores, or opens the assistant', async () => {
    await openOn(misspelt);
    fireEvent.click(screen.getByText('Aggiungi al dizionario'));
    expect(getSettings().personalWords).toEqual(['csaa']);

    await openOn(misspelt);
    fireEvent.click(screen.getAllByText('Ignora').at(-1)!);
    expect([...useProofStore.getState().ignored]).toEqual(['MORFOLOGIK|csaa']);

    await openOn(doubled);
    fireEvent.click(screen.getAllByText('Assistente').at(-1)!);
    expect(useWindow.getState().panel).toBe('assistant');
    expect(useProofStore.getState().popover).toBeNull();
  });

  it('closes on Escape and on a press outside', async () => {
    await openOn(misspelt);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(useProofStore.getState().popover).toBeNull();
    await openOn(misspelt);
    fireEvent.mouseDown(document.body);
    expect(useProofStore.getState().popover).toBeNull();
  });

  it('does not replace text that changed under the popover', async () => {
    const editor = await openOn(misspelt);
    // The flagged word is retyped into something else: the underline goes with it.
    editor.commands.insertContentAt({ from: 4, to: 8 }, 'cosa');
    fireEvent.click(screen.getByText('casa'));
    expect(editor.getText()).toBe('La cosa  bella.');
  });
});

describe('settings', () => {
  it('switches the mode, shows the LanguageTool fields only for it, with the key masked', () => {
    render(<SpellingSettings />);
    expect(screen.getByText('Server LanguageTool e account Premium (facoltativo)')).toBeTruthy();
    expect((screen.getByLabelText('Chiave API Premium') as HTMLInputElement).type).toBe('password');
    expect((screen.getByLabelText('Indirizzo del server') as HTMLInputElement).placeholder).toBe('https://api.languagetool.org');
    fireEvent.change(screen.getByLabelText('Nome utente Premium'), { target: { value: 'anna' } });
    expect(getSettings().ltUser).toBe('anna');
    fireEvent.click(screen.getByLabelText(/Dizionari personalizzati/, { selector: 'input[type=radio]' }));
    expect(getSettings().spellcheck).toBe('dictionaries');
    expect(screen.queryByText('Server LanguageTool e account Premium (facoltativo)')).toBeNull();
  });

  it('lists personal words as chips that remove themselves', () => {
    render(<SpellingSettings />);
    expect(screen.getByText('Ancora nessuna parola.')).toBeTruthy();
    act(() => useSettings.setState({ settings: { ...getSettings(), personalWords: ['Velmar', 'Zorgo'] } }));
    fireEvent.click(screen.getByText('Velmar ×'));
    expect(getSettings().personalWords).toEqual(['Zorgo']);
    expect(screen.getByText('Zorgo ×').title).toBe('Togli');
  });
});

describe('custom dictionaries', () => {
  let server: Loopback;
  beforeAll(async () => {
    server = await startLoopback();
  });
  afterAll(() => server.close());
  beforeEach(() => server.routes.clear());

  it('reads the companion of a chosen .dic from the same folder', async () => {
    const read = async (path: string) => {
      if (path === '/d/it.aff') return new Uint8Array([1]);
      throw new Error('missing');
    };
    const picked = [
      { name: 'it.dic', path: '/d/it.dic', bytes: new Uint8Array() },
      { name: 'nomi.dic', path: '/d/nomi.dic', bytes: new Uint8Array() },
      { name: 'en.aff', path: null, bytes: new Uint8Array() },
    ];
    expect((await withCompanions(picked, read)).map((f) => f.name)).toEqual(['it.dic', 'nomi.dic', 'en.aff', 'it.aff']);
  });

  it('loads files with their companion, lists the record, switches it off and deletes it', async () => {
    host.chosen = ['/home/anna/it.dic'];
    host.disk.set('/home/anna/it.dic', '2\ncasa/S\ncane\n');
    host.disk.set('/home/anna/it.aff', 'SFX S Y 1\nSFX S a e a\n');
    render(<CustomDictionaries />);
    fireEvent.click(screen.getByText('Carica da file…'));
    await screen.findByText('Aggiunto: it (2 parole)');
    expect(screen.getByText('it.dic')).toBeTruthy();
    expect(screen.getByText(/Italiano · Ortografia · 2 parole/)).toBeTruthy();
    const [record] = getSettings().customDicts as Array<{ id: string }>;
    fireEvent.click(screen.getByLabelText('it'));
    expect(getSettings().customDicts).toMatchObject([{ enabled: false }]);
    expect(screen.getByTitle('Spento')).toBeTruthy();
    fireEvent.click(screen.getByText('Elimina'));
    await waitFor(() => expect(host.payloads.has(record.id)).toBe(false));
    expect(getSettings().customDicts).toEqual([]);
  });

  it('downloads from a link with Enter and shows download errors as they come', async () => {
    server.routes.set('/dict/nomi.dic', textRoute(200, 'Velmar\nZorgo\n'));
    render(<CustomDictionaries />);
    const link = screen.getByPlaceholderText('https://');
    fireEvent.change(link, { target: { value: `${server.url}/dict/nomi.dic` } });
    fireEvent.keyDown(link, { key: 'Enter' });
    await screen.findByText('Aggiunto: nomi (2 parole)');
    fireEvent.change(link, { target: { value: `${server.url}/dict/altro.txt` } });
    fireEvent.click(screen.getByText('Scarica'));
    await screen.findByText('HTTP 404');
    fireEvent.change(link, { target: { value: 'ftp://example.org/x.dic' } });
    fireEvent.click(screen.getByText('Scarica'));
    await screen.findByText('Inserisci un indirizzo che inizia con https://');
  });

  it('offers the catalogue for the chosen language and marks what is added', () => {
    const [spelling] = catalogueFor('it');
    useSettings.setState({
      settings: {
        ...defaultSettings(),
        customDicts: [
          {
            id: 'd1',
            name: 'Italiano — ortografia (Hunspell)',
            lang: 'it',
            kind: 'spelling',
            format: 'hunspell',
            source: spelling.url,
            count: 1,
            enabled: true,
            added: 1,
          },
        ],
      },
    });
    render(<CustomDictionaries />);
    expect(screen.getByText('Dizionari liberi pronti per Italiano')).toBeTruthy();
    expect(screen.getByText('Hunspell · it').parentElement!.textContent).toContain('già aggiunto');
    expect(screen.getByText('LibreOffice · th_it_IT_v2.dat').parentElement!.textContent).toContain('Aggiungi');
    fireEvent.change(screen.getByLabelText('Lingua del dizionario'), { target: { value: 'de' } });
    expect(screen.getByText('Dizionari liberi pronti per Tedesco')).toBeTruthy();
    expect(screen.getByText('Hunspell · de')).toBeTruthy();
  });

  it('names the dictionary the computer already has for the chosen language, and none where it has none', async () => {
    host.disk.set('/usr/share/hunspell/it_IT.aff', '');
    host.disk.set('/usr/share/hunspell/it_IT.dic', '');
    render(<CustomDictionaries />);
    const ready = await screen.findByRole('note');
    expect(ready.textContent).toBe(
      'Già installato sul computer, senza scaricare nulla: it_IT. Il correttore lo usa quando manca un tuo dizionario Hunspell.',
    );
    fireEvent.change(screen.getByLabelText('Lingua del dizionario'), { target: { value: 'de' } });
    expect(await act(() => probeSystemDictionary('de'))).toBeNull();
    expect(screen.queryByRole('note')).toBeNull();
  });
});
