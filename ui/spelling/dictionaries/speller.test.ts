// @vitest-environment jsdom
// The speller worker's protocol: the handler's answers on real dictionaries, the client's
// matching of answers to requests over a port, and what a check run does when the worker dies.
import { afterAll, afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installTransport, type HostTransport } from '../../bridge/bridge';
import { doc, makeEditor, p, text } from '../../editor/testkit';
import { defaultSettings, useSettings } from '../../storage/settingsStore';
import { HunspellEngine } from '../hunspell/engine';
import { ProofCache, proofDecorations, runProofCheck } from '../checker';
import { initialProofState, useProofStore } from '../proofstore';
import { clearDictionaryCache } from './library';
import { SpellerClient, WORKER_FAILED, askSpeller, setSpellerPort, type SpellerPort } from './spellerclient';
import { SpellerHandler } from './spellerhandler';
import type { ReplyMessage, RequestMessage, SpellerHandle } from './spellermessages';
import { inProcessPort } from './spellerpage';

const AFF = 'TRY aeiou\nSFX S Y 1\nSFX S o i o\n';
const DIC = '3\ncaso/S\ncasa\nanalisi\n';
const handle = (id: string, format: SpellerHandle['format'] = 'hunspell'): SpellerHandle => ({ id, name: id.toUpperCase(), format });

describe('the handler', () => {
  const compiled = JSON.stringify({ compiled: HunspellEngine.fromText(AFF, DIC).compiled() });

  it.each([
    ['the compiled form', compiled, false],
    ['affix and word texts', JSON.stringify({ aff: AFF, dic: DIC }), true],
  ])('loads %s and judges with it', (_, payload, stores) => {
    const handler = new SpellerHandler();
    const loaded = handler.answer({ type: 'load', dictionary: handle('it'), payload }) as { count: number; store: string | null };
    expect(loaded.count).toBe(3);
    // Texts are compiled once and handed back; the stored form then loads on its own.
    expect(loaded.store !== null).toBe(stores);
    if (loaded.store !== null)
      expect(handler.answer({ type: 'load', dictionary: handle('again'), payload: loaded.store })).toEqual({ count: 3, store: null });
    expect(handler.answer({ type: 'known', dictionaries: ['it'], words: ['casi', 'casa', 'casai', 'l’analisi'] })).toEqual([
      true,
      true,
      false,
      false,
    ]);
  });

  it('compiles an imported pair into a payload that then loads without compiling again', () => {
    const handler = new SpellerHandler();
    const { count, payload } = handler.answer({ type: 'compile', aff: AFF, dic: DIC }) as { count: number; payload: string };
    expect(count).toBe(3);
    expect(JSON.parse(payload)).toMatchObject({ aff: AFF, dic: DIC });
    expect(handler.answer({ type: 'known', dictionaries: ['it'], words: ['casi'] })).toEqual([false]);
    expect(handler.answer({ type: 'load', dictionary: handle('it'), payload })).toEqual({ count: 3, store: null });
    expect(handler.answer({ type: 'known', dictionaries: ['it'], words: ['casi'] })).toEqual([true]);
  });

  it('checks with the named dictionaries only, word lists beside Hunspell, with corrections', () => {
    const handler = new SpellerHandler();
    handler.answer({ type: 'load', dictionary: handle('it'), payload: compiled });
    handler.answer({ type: 'load', dictionary: handle('nomi', 'wordlist'), payload: JSON.stringify({ words: ['Velmar'] }) });
    const check = (dictionaries: string[]) =>
      handler.answer({ type: 'check', text: 'La csaa di Velmar, casi.', language: 'it', dictionaries, personalWords: ['la', 'di'] });
    expect(check(['it', 'nomi'])).toEqual([
      expect.objectContaining({ offset: 3, length: 4, replacements: ['casa'], message: '«csaa» non è nei dizionari: IT.' }),
    ]);
    expect((check(['it']) as Array<{ offset: number }>).map((problem) => problem.offset)).toEqual([3, 11]);
    // An unknown id counts as a missing dictionary: without a Hunspell one nothing is judged.
    expect(check(['gone', 'nomi'])).toEqual([]);
    handler.answer({ type: 'drop', id: 'it' });
    expect(check(['it', 'nomi'])).toEqual([]);
  });

  it.each([
    ['damaged JSON', '{"aff": ', /JSON/],
    ['an unknown payload', '{"entries": "x"}', /^contenuto non riconosciuto$/],
    ['a compiled form of another version', JSON.stringify({ compiled: { version: -1 } }), /^contenuto non riconosciuto$/],
  ])('answers %s with the error, keeping the request id', (_, payload, message) => {
    const reply = new SpellerHandler().reply({ id: 7, request: { type: 'load', dictionary: handle('x'), payload } });
    expect(reply).toMatchObject({ id: 7, ok: false, message: expect.stringMatching(message) });
  });
});

/** A port whose replies the test sends, in any order, and whose crash it causes. */
class ManualPort implements SpellerPort {
  readonly sent: RequestMessage[] = [];
  onmessage: ((event: { data: ReplyMessage }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  terminated = false;
  refuse: Error | null = null;
  postMessage(message: RequestMessage) {
    if (this.refuse) throw this.refuse;
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(index: number, value: unknown) {
    this.onmessage?.({ data: { id: this.sent[index].id, ok: true, value } });
  }
}

const known = (words: string[]) => ({ type: 'known', dictionaries: ['it'], words }) as const;

describe('the client', () => {
  it('matches answers to their requests whatever their order, and passes errors back as errors', async () => {
    const port = new ManualPort();
    const client = new SpellerClient(port);
    const first = client.request(known(['a']));
    const second = client.request(known(['b']));
    const third = client.request({ type: 'drop', id: 'it' });
    expect(new Set(port.sent.map((m) => m.id)).size).toBe(3);
    port.answer(1, [false]);
    port.answer(0, [true]);
    port.onmessage?.({ data: { id: port.sent[2].id, ok: false, message: 'rotto' } });
    // A reply to nothing asked is ignored.
    port.onmessage?.({ data: { id: 999, ok: true, value: null } });
    expect(await first).toEqual([true]);
    expect(await second).toEqual([false]);
    await expect(third).rejects.toThrow(new Error('rotto'));
  });

  it('fails every open and later request when the worker dies, and says so once', async () => {
    const port = new ManualPort();
    const lost: Error[] = [];
    const client = new SpellerClient(port, (error) => lost.push(error));
    const open = [client.request(known(['a'])), client.request(known(['b']))];
    port.onerror?.({ message: 'out of memory' });
    port.onerror?.({ message: 'again' });
    for (const request of open) await expect(request).rejects.toThrow(`${WORKER_FAILED}: out of memory`);
    await expect(client.request(known(['c']))).rejects.toThrow(WORKER_FAILED);
    expect(lost).toHaveLength(1);
    expect(port.terminated).toBe(true);
    expect(client.failed).toBe(true);
  });

  it('rejects a request the port cannot send', async () => {
    const port = new ManualPort();
    port.refuse = new Error('DataCloneError');
    await expect(new SpellerClient(port).request(known(['a']))).rejects.toThrow('DataCloneError');
  });
});

describe('starting the worker', () => {
  afterAll(() => setSpellerPort(null));

  it('starts a new worker after a crash, and stops trying after three', async () => {
    const ports: ManualPort[] = [];
    setSpellerPort(() => {
      const port = new ManualPort();
      ports.push(port);
      return port;
    });
    for (let i = 0; i < 3; i++) {
      const asked = askSpeller(known(['a']));
      ports[i].onerror?.({});
      await expect(asked).rejects.toThrow(WORKER_FAILED);
    }
    await expect(askSpeller(known(['a']))).rejects.toThrow(WORKER_FAILED);
    expect(ports).toHaveLength(3);
  });

  it('reports a worker that cannot be created', async () => {
    setSpellerPort(() => {
      throw new Error('SecurityError: worker-src');
    });
    await expect(askSpeller(known(['a']))).rejects.toThrow(`${WORKER_FAILED}: SecurityError: worker-src`);
  });
});

describe('a check run with the worker', () => {
  const record = {
    id: 'dit',
    name: 'Italiano',
    lang: 'it',
    kind: 'spelling',
    format: 'hunspell',
    source: '',
    count: 3,
    enabled: true,
    added: 1,
  };
  const host: HostTransport = {
    listen: () => () => {},
    async invoke(cmd, args) {
      if (cmd === 'dict_read' && args.id === 'dit') return JSON.stringify({ aff: AFF, dic: DIC });
      return null;
    },
  };
  beforeEach(() => {
    installTransport(host);
    clearDictionaryCache();
    useProofStore.setState(initialProofState);
    useSettings.setState({ settings: { ...defaultSettings(), spellcheck: 'dictionaries', customDicts: [record] }, loaded: true });
  });
  afterEach(() => {
    installTransport(undefined);
    useSettings.setState({ settings: defaultSettings(), loaded: false });
    setSpellerPort(null);
  });

  async function marks(cache: ProofCache): Promise<string[]> {
    const editor = makeEditor(doc(p(text('Il caso della csaa.'))));
    await runProofCheck({ language: () => 'it', doc: () => editor.state.doc, redraw: () => {} }, undefined, cache);
    return proofDecorations(editor.state.doc, 'it', new Set(), cache)
      .find()
      .map((d) => editor.state.doc.textBetween(d.from, d.to));
  }

  it('marks the misspelt word from the worker’s verdicts', async () => {
    setSpellerPort(inProcessPort);
    expect(await marks(new ProofCache())).toEqual(['Il', 'della', 'csaa']);
  });

  it('shows the error and keeps nothing when the worker dies, then checks again with a new one', async () => {
    let starts = 0;
    setSpellerPort(() => {
      const port = inProcessPort();
      // The first worker loads the dictionary and dies on the check.
      if (++starts === 1) {
        const send = port.postMessage.bind(port);
        port.postMessage = (message) =>
          message.request.type === 'check' ? setTimeout(() => port.onerror?.({ message: 'crash' })) : send(message);
      }
      return port;
    });
    const cache = new ProofCache();
    expect(await marks(cache)).toEqual([]);
    expect(useProofStore.getState()).toMatchObject({ proofError: `${WORKER_FAILED}: crash`, proofBusy: false });
    expect(cache.results.size).toBe(0);
    // The lost dictionary is loaded again into the next worker.
    expect(await marks(cache)).toEqual(['Il', 'della', 'csaa']);
    expect(starts).toBe(2);
    expect(useProofStore.getState().proofError).toBeNull();
  });
});
