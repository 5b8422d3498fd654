// @vitest-environment jsdom
// Spelling without a network: the computer's own Hunspell dictionaries (Debian's files in
// /usr/share/hunspell, served by a fake host) stand in for LanguageTool and for missing
// dictionaries of the user's.
import { cleanup, render, screen } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import { readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { bytesToBase64 } from '../bridge/base64';
import { installTransport, type HostTransport } from '../bridge/bridge';
import { doc, makeEditor, p, text } from '../editor/testkit';
import { defaultSettings, useSettings, type Settings } from '../storage/settingsStore';
import { clearDictionaryCache } from './dictionaries/library';
import { clearSystemDictionaries, probeSystemDictionary, systemDictionaryNames } from './dictionaries/system';
import { FALLBACK_NOTE, ProofCache, SYSTEM_FALLBACK_NOTE, proofDecorations, runProofCheck } from './checker';
import { systemDictionary } from './fixtures/oracle';
import { Pacer, setLanguageToolPacer } from './languagetool';
import { AssistantButton, ProofIndicator, ProofStatus } from './ProofStatus';
import { initialProofState, useProofStore } from './proofstore';
import { setSpellerPort } from './dictionaries/spellerclient';
import { inProcessPort } from './dictionaries/spellerpage';

// The speller worker runs on the page here: tests have no Worker.
beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));

const UNREACHABLE = 'Could not resolve host: api.languagetool.org';

/**
 * A host without network whose disk holds only the given files, read from the real disk:
 * Debian's Italian, French and Spanish dictionaries and nothing for other languages.
 */
class OfflineHost implements HostTransport {
  readonly commands: string[] = [];
  readonly payloads = new Map<string, string>();
  constructor(private readonly disk: ReadonlySet<string>) {}
  listen = () => () => {};
  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.commands.push(cmd);
    switch (cmd) {
      case 'paths_exist':
        return (args.paths as string[]).map((path) => this.disk.has(path));
      case 'read_binary_file': {
        const path = String(args.path);
        if (!this.disk.has(path)) throw 'No such file or directory (os error 2)';
        return bytesToBase64(new Uint8Array(readFileSync(path)));
      }
      case 'http_request':
      case 'http_binary':
        throw UNREACHABLE;
      case 'dict_read':
        return this.payloads.get(String(args.id)) ?? null;
      default:
        return null;
    }
  }
}

let host: OfflineHost;
let cache: ProofCache;

beforeAll(() => {
  const files = ['it_IT', 'fr_FR', 'es_ES'].map(systemDictionary).flatMap((base) => [`${base}.aff`, `${base}.dic`]);
  host = new OfflineHost(new Set(files));
  setLanguageToolPacer(new Pacer(0));
  // Each dictionary is read once for the whole file: building one takes a while.
  clearSystemDictionaries();
});
afterAll(() => {
  setLanguageToolPacer(new Pacer(3200));
  clearSystemDictionaries();
});
beforeEach(() => {
  host.commands.length = 0;
  installTransport(host);
  cache = new ProofCache();
  clearDictionaryCache();
  useProofStore.setState(initialProofState);
  useSettings.setState({ settings: defaultSettings(), loaded: true });
});
afterEach(() => {
  cleanup();
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

function setSettings(patch: Partial<Settings>) {
  useSettings.setState({ settings: { ...useSettings.getState().settings, ...patch } });
}

/** Runs one check of the editor's document and answers the underlined words. */
async function check(editor: Editor, language: string): Promise<string[]> {
  await runProofCheck({ language: () => language, doc: () => editor.state.doc, redraw: () => {} }, undefined, cache);
  const set = proofDecorations(editor.state.doc, language, new Set(), cache);
  return set.find().map((d) => editor.state.doc.textBetween(d.from, d.to));
}

const SENTENCE = 'La casa dell’università è bella, ma la machina si è rotta.';

describe('system dictionary names', () => {
  it.each([
    ['it', ['it_IT', 'it_CH']],
    ['it-CH', ['it_CH', 'it_IT']],
    ['fr', ['fr_FR', 'fr', 'fr_BE', 'fr_CA', 'fr_CH', 'fr_LU']],
    ['pt-BR', ['pt_BR', 'pt_PT']],
    ['hu', ['hu_HU', 'hu']],
    ['', []],
  ])('%s: %j', (language, names) => {
    expect(systemDictionaryNames(language)).toEqual(names);
  });

  it('finds the installed dictionary of a language and none for another, and asks nothing outside the app', async () => {
    clearSystemDictionaries();
    expect(await probeSystemDictionary('it')).toBe('it_IT');
    expect(await probeSystemDictionary('de')).toBeNull();
    installTransport(null);
    expect(await probeSystemDictionary('es-MX')).toBeNull();
    expect(host.commands).toEqual(['paths_exist', 'paths_exist']);
  });
});

describe('with LanguageTool unreachable', () => {
  it('marks a misspelt Italian word with the system dictionary, not the correct ones', async () => {
    const editor = makeEditor(doc(p(text(SENTENCE))));
    expect(await check(editor, 'it')).toEqual(['machina']);
    expect(host.commands).toContain('http_request');
    expect(useProofStore.getState()).toMatchObject({
      proofError: SYSTEM_FALLBACK_NOTE,
      proofSystemDictionary: 'it_IT',
      proofBusy: false,
    });
    const [[problem]] = [...cache.results.values()];
    expect(problem.message).toBe('«machina» non è nei dizionari: it_IT.');
  });

  it('shows the offline state in the status line and on the toolbar button', async () => {
    await check(makeEditor(doc(p(text(SENTENCE)))), 'it');
    render(
      <>
        <ProofIndicator language="it" />
        <ProofStatus language="it" />
        <AssistantButton onClick={() => {}} shortcut="Ctrl+⇧A" />
      </>,
    );
    const [above, panel] = screen.getAllByRole('status');
    expect(above.textContent).toBe(' offline: dizionario di sistema');
    expect(above.getAttribute('title')).toBe('it_IT');
    expect(panel.textContent).toBe(`${SYSTEM_FALLBACK_NOTE}offline: dizionario di sistema`);
    expect(screen.getByRole('img', { name: 'offline: dizionario di sistema' })).toBeTruthy();
  });

  it('says so for a language with no installed dictionary, and marks nothing', async () => {
    const editor = makeEditor(doc(p(text('Das Haus ist schöön.'))));
    expect(await check(editor, 'de')).toEqual([]);
    // The library's text follows a sentence the student can read.
    expect(useProofStore.getState()).toMatchObject({
      proofError: `Il servizio non è raggiungibile: controlla la connessione a Internet. (${UNREACHABLE})`,
      proofSystemDictionary: null,
    });
    render(
      <>
        <ProofIndicator language="de" />
        <ProofStatus language="de" />
      </>,
    );
    const said = 'Correttore non raggiungibile e nessun dizionario installato per Tedesco: aggiungine uno nelle impostazioni.';
    expect(screen.getAllByRole('status').map((line) => line.textContent?.trim())).toEqual([said, said]);
  });

  it('prefers the user’s own Hunspell dictionary to the system one', async () => {
    host.payloads.set('mine', JSON.stringify({ aff: '', dic: 'la\ncasa\nmachina\n' }));
    setSettings({
      customDicts: [
        { id: 'mine', name: 'Mio', lang: 'it', kind: 'spelling', format: 'hunspell', source: '', count: 3, enabled: true, added: 1 },
      ],
    });
    const editor = makeEditor(doc(p(text('La casa machina.'))));
    expect(await check(editor, 'it')).toEqual([]);
    expect(useProofStore.getState()).toMatchObject({ proofError: FALLBACK_NOTE, proofSystemDictionary: null });
  });
});

it('shows nothing above the text while LanguageTool checks', () => {
  const { container } = render(<ProofIndicator language="it" />);
  expect(container.textContent).toBe('');
});

describe('with the online checker off', () => {
  it('checks with the system dictionary without asking the network', async () => {
    setSettings({ spellcheck: 'dictionaries' });
    const editor = makeEditor(doc(p(text(SENTENCE))));
    expect(await check(editor, 'it')).toEqual(['machina']);
    expect(host.commands).not.toContain('http_request');
    expect(useProofStore.getState()).toMatchObject({ proofError: null, proofSystemDictionary: 'it_IT' });
    useProofStore.setState({ proofCount: 1 });
    render(<ProofStatus language="it" />);
    expect(screen.getByRole('status').textContent).toBe(
      '1 segnalazione nel capitolo: clic sulla parola sottolineata' + 'offline: dizionario di sistema',
    );
  });

  it.each([
    ['fr', 'fr_FR', 'La maison est belle, mais la voitture est cassée.', ['voitture']],
    ['es', 'es_ES', 'La casa es bonita, pero el cocche está roto.', ['cocche']],
  ])('checks %s with Debian’s %s', async (language, name, sentence, marked) => {
    const editor = makeEditor(doc(p(text(sentence))));
    expect(await check(editor, language)).toEqual(marked);
    expect(useProofStore.getState().proofSystemDictionary).toBe(name);
  });

  it('leaves a language LanguageTool does not know unchecked without a dictionary on the computer', async () => {
    // Hungarian has no LanguageTool code; with only an Italian file on disk it stays unchecked.
    const editor = makeEditor(doc(p(text('Egy machina.'))));
    expect(await check(editor, 'hu')).toEqual([]);
    expect(host.commands).not.toContain('http_request');
    render(<ProofStatus language="hu" />);
    expect(screen.getByRole('status').textContent).toBe(
      'LanguageTool non supporta Ungherese: puoi aggiungere un dizionario personalizzato nelle impostazioni.',
    );
  });
});
