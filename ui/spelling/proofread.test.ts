// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installTransport, type HostTransport } from '../bridge/bridge';
import { doc, makeEditor, p, text } from '../editor/testkit';
import { defaultSettings, updateSettings, useSettings, type Settings } from '../storage/settingsStore';
import type { Problem } from './dictionaries/check';
import { clearDictionaryCache } from './dictionaries/library';
import { clearSystemDictionaries } from './dictionaries/system';
import { BATCH_LIMIT, FALLBACK_NOTE, ProofCache, batchBlocks, splitBatch, type Checkers } from './checker';
import { PROOF_DELAYS, Proofread, proofreadKey } from './proofread';
import { ignoreProblem, initialProofState, useProofStore } from './proofstore';
import { setSpellerPort } from './dictionaries/spellerclient';
import { inProcessPort } from './dictionaries/spellerpage';

// The speller worker runs on the page here: tests have no Worker.
beforeAll(() => setSpellerPort(inProcessPort));
afterAll(() => setSpellerPort(null));

const problem = (offset: number, length: number, kind: Problem['kind'] = 'spelling', ruleId = 'R'): Problem => ({
  offset,
  length,
  message: `messaggio ${ruleId}`,
  short: kind === 'grammar' ? '' : 'breve',
  replacements: [],
  kind,
  ruleId,
});

describe('batches', () => {
  const lengths = (batches: string[][]) => batches.map((b) => b.map((t) => t.length));
  it.each([
    ['fills a batch while the size stays under the limit', [2990, 2990, 10], [[2990, 2990, 10]]],
    ['closes a batch that would reach the limit', [2990, 2990, 20], [[2990, 2990], [20]]],
    ['starts a new batch when the limit would be reached', [2999, 2999], [[2999], [2999]]],
    ['gives a longer block a batch of its own', [10, 7000, 10], [[10], [7000], [10]]],
  ])('%s', (_name, sizes, expected) => {
    const batches = batchBlocks(sizes.map((n) => 'x'.repeat(n)));
    expect(lengths(batches)).toEqual(expected);
    for (const batch of batches) if (batch.length > 1) expect(batch.reduce((s, t) => s + t.length + 2, 0)).toBeLessThan(BATCH_LIMIT);
  });

  it('gives problems back to their blocks and drops one across the blank line', () => {
    const blocks = ['Uno due', 'tre'];
    // "Uno due\n\ntre": "due" at 4, "tre" at 9, and "due\n\ntre" across both.
    const split = splitBatch(blocks, [problem(4, 3), problem(9, 3), problem(4, 8)]);
    expect(split.map((found) => found.map((x) => [x.offset, x.length]))).toEqual([[[4, 3]], [[0, 3]]]);
  });
});

/** Timers that run only when the test fires them. */
class ManualTimers {
  pending: Array<{ run: () => void; ms: number; id: number }> = [];
  private next = 1;
  set = (run: () => void, ms: number) => {
    const id = this.next++;
    this.pending.push({ run, ms, id });
    return id;
  };
  clear = (id: unknown) => {
    this.pending = this.pending.filter((t) => t.id !== id);
  };
  /** Delays of the timers waiting now. */
  get delays() {
    return this.pending.map((t) => t.ms);
  }
  /** Runs every waiting timer, then lets the checks they started finish. */
  async fire() {
    const due = this.pending.splice(0);
    due.forEach((t) => t.run());
    for (let i = 0; i < 10; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

/** Checkers that record each batch and find every "errore" (spelling) and "pero" (grammar). */
class FakeCheckers implements Checkers {
  readonly sent: string[] = [];
  readonly dictionaryRuns: string[] = [];
  failure: Error | null = null;
  onRequest: (() => void) | null = null;

  private find(text: string): Problem[] {
    const found: Problem[] = [];
    for (const m of text.matchAll(/errore|pero/g))
      found.push(problem(m.index, m[0].length, m[0] === 'pero' ? 'grammar' : 'spelling', m[0] === 'pero' ? 'G' : 'S'));
    return found;
  }

  languageTool = async (text: string) => {
    this.sent.push(text);
    this.onRequest?.();
    if (this.failure) throw this.failure;
    return this.find(text);
  };

  dictionary = async (text: string) => {
    this.dictionaryRuns.push(text);
    return this.find(text);
  };
}

const HUNSPELL_RECORD = {
  id: 'dit',
  name: 'Italiano',
  lang: 'it',
  kind: 'spelling',
  format: 'hunspell',
  source: 'it.dic',
  count: 1,
  enabled: true,
  added: 1,
};

const storeHost: HostTransport = {
  listen: () => () => {},
  async invoke(cmd, args) {
    if (cmd === 'dict_read' && args.id === 'dit') return JSON.stringify({ aff: '', dic: 'casa\n' });
    return null;
  },
};

let timers: ManualTimers;
let checkers: FakeCheckers;
let cache: ProofCache;

beforeEach(() => {
  timers = new ManualTimers();
  checkers = new FakeCheckers();
  cache = new ProofCache();
  installTransport(storeHost);
  clearDictionaryCache();
  useProofStore.setState(initialProofState);
  useSettings.setState({ settings: { ...defaultSettings(), spellcheck: 'languagetool' }, loaded: true });
});
afterEach(() => {
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

function setSettings(patch: Partial<Settings>) {
  useSettings.setState({ settings: { ...useSettings.getState().settings, ...patch } });
}

function editorWith(content: JSONContent, language = 'it'): Editor {
  return makeEditor(content, [
    Proofread.configure({ language: () => language, checkers, cache, setTimer: timers.set, clearTimer: timers.clear }),
  ]);
}

/** The underlined texts with their classes. */
function underlines(editor: Editor): string[] {
  const set = proofreadKey.getState(editor.state)!;
  return set
    .find()
    .map(
      (d) => `${editor.state.doc.textBetween(d.from, d.to)} ${(d as unknown as { type: { attrs: { class: string } } }).type.attrs.class}`,
    );
}

describe('the proofread plug-in', () => {
  it('checks 900 ms after opening, in one batch, skipping one-character blocks', async () => {
    const editor = editorWith(doc(p(text('Un errore qui.')), p(text('a')), p(text('Bene, pero no.'))));
    expect(timers.delays).toEqual([PROOF_DELAYS.open]);
    await timers.fire();
    expect(checkers.sent).toEqual(['Un errore qui.\n\nBene, pero no.']);
    expect(underlines(editor)).toEqual(['errore proof proof-spelling', 'pero proof proof-grammar']);
    const shown = [...editor.view.dom.querySelectorAll('.proof')].map((el) => [el.textContent, el.getAttribute('title')]);
    expect(shown).toEqual([
      ['errore', 'breve'],
      ['pero', 'messaggio G'],
    ]);
    expect(useProofStore.getState()).toMatchObject({ proofCount: 2, proofBusy: false, proofError: null });
  });

  it('re-checks only changed blocks 1500 ms after a change, and reuses the cache in another editor', async () => {
    const editor = editorWith(doc(p(text('Primo errore.')), p(text('Secondo blocco.'))));
    await timers.fire();
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, ' Altro errore');
    expect(timers.delays).toEqual([PROOF_DELAYS.change]);
    await timers.fire();
    expect(checkers.sent).toEqual(['Primo errore.\n\nSecondo blocco.', 'Secondo blocco. Altro errore']);
    expect(underlines(editor).map((u) => u.split(' ')[0])).toEqual(['errore', 'errore']);

    const other = editorWith(doc(p(text('Primo errore.'))));
    await timers.fire();
    expect(checkers.sent).toHaveLength(2);
    expect(underlines(other)).toEqual(['errore proof proof-spelling']);
  });

  it('moves the underlines with the text between checks', async () => {
    const editor = editorWith(doc(p(text('Un errore.'))));
    await timers.fire();
    editor.commands.insertContentAt(1, 'Ecco ');
    expect(underlines(editor)).toEqual(['errore proof proof-spelling']);
  });

  it('does not underline a range that holds a citation', async () => {
    const content = doc(p(text('Un err'), { type: 'cite', attrs: { sourceId: 's1', locator: '' } }, text('ore e un errore.')));
    const editor = editorWith(content);
    checkers.languageTool = async (t: string) => {
      checkers.sent.push(t);
      // "err ore" (with the citation's space) and the second "errore".
      return [problem(3, 7), problem(t.lastIndexOf('errore'), 6)];
    };
    await timers.fire();
    expect(checkers.sent).toEqual(['Un err ore e un errore.']);
    expect(underlines(editor)).toEqual(['errore proof proof-spelling']);
  });

  it('sends batches under 6000 characters', async () => {
    const long = 'parola '.repeat(400).trim(); // 2799 characters
    editorWith(doc(...[1, 2, 3, 4, 5].map((n) => p(text(`${n} ${long}`)))));
    await timers.fire();
    expect(checkers.sent.map((batch) => batch.split('\n\n').length)).toEqual([2, 2, 1]);
    expect(Math.max(...checkers.sent.map((b) => b.length))).toBeLessThan(BATCH_LIMIT);
  });

  it('falls back to the dictionaries with its note when LanguageTool fails', async () => {
    setSettings({ customDicts: [HUNSPELL_RECORD] });
    checkers.failure = new Error('LanguageTool 500');
    const editor = editorWith(doc(p(text('Un errore.'))));
    await timers.fire();
    expect(checkers.dictionaryRuns).toEqual(['Un errore.']);
    expect(underlines(editor)).toEqual(['errore proof proof-spelling']);
    expect(useProofStore.getState().proofError).toBe(FALLBACK_NOTE);
  });

  it('shows the failure and leaves the blocks unchecked without dictionaries', async () => {
    checkers.failure = new Error('LanguageTool 429');
    const editor = editorWith(doc(p(text('Un errore.'))));
    await timers.fire();
    expect(useProofStore.getState()).toMatchObject({ proofError: 'LanguageTool 429', proofBusy: false });
    checkers.failure = null;
    editor.commands.insertContentAt(1, 'Ora ');
    editor.commands.undo();
    await timers.fire();
    expect(checkers.sent).toEqual(['Un errore.', 'Un errore.']);
    expect(useProofStore.getState().proofError).toBeNull();
    expect(underlines(editor)).toHaveLength(1);
  });

  it('uses the dictionaries in mode "dictionaries" and nothing for a language without a checker', async () => {
    setSettings({ spellcheck: 'dictionaries', customDicts: [HUNSPELL_RECORD] });
    const italian = editorWith(doc(p(text('Un errore.'))));
    const hungarian = editorWith(doc(p(text('Egy errore.'))), 'hu');
    await timers.fire();
    expect(checkers.sent).toEqual([]);
    expect(checkers.dictionaryRuns).toEqual(['Un errore.']);
    expect(underlines(italian)).toHaveLength(1);
    expect(underlines(hungarian)).toEqual([]);
  });

  it('underlines in mode "dictionaries" with only the computer’s dictionary of the language', async () => {
    // The computer has the Italian files (their bytes do not matter to the fake checkers).
    installTransport({
      listen: () => () => {},
      async invoke(cmd, args) {
        if (cmd === 'paths_exist') return (args.paths as string[]).map((path) => path.includes('/it_IT.'));
        return null;
      },
    });
    clearSystemDictionaries();
    setSettings({ spellcheck: 'dictionaries' });
    const italian = editorWith(doc(p(text('Un errore.'))));
    await timers.fire();
    expect(checkers.dictionaryRuns).toEqual(['Un errore.']);
    expect(underlines(italian)).toEqual(['errore proof proof-spelling']);
    clearSystemDictionaries();
  });

  it('removes the underlines 200 ms after the checker is switched off, and checks again after a settings change', async () => {
    const editor = editorWith(doc(p(text('Un errore.'))));
    await timers.fire();
    await updateSettings({ spellcheck: 'off' });
    expect(timers.delays).toEqual([PROOF_DELAYS.settings]);
    await timers.fire();
    expect(underlines(editor)).toEqual([]);
    expect(useProofStore.getState().proofCount).toBe(0);
    await updateSettings({ spellcheck: 'languagetool' });
    await timers.fire();
    // The cache was emptied by the change: the block is sent again.
    expect(checkers.sent).toEqual(['Un errore.', 'Un errore.']);
    expect(underlines(editor)).toHaveLength(1);
  });

  it('hides an ignored rule on that word everywhere at once, without a check', async () => {
    checkers.languageTool = async (t: string) => {
      checkers.sent.push(t);
      const at = [...t.matchAll(/errore/g)].map((m) => m.index);
      return [problem(at[0], 6, 'spelling', 'A'), problem(at[1], 6, 'spelling', 'A'), problem(at[1], 6, 'grammar', 'B')];
    };
    const editor = editorWith(doc(p(text('Un errore.')), p(text('Altro errore.'))));
    await timers.fire();
    expect(underlines(editor)).toHaveLength(3);
    ignoreProblem('A', 'errore');
    expect(underlines(editor)).toEqual(['errore proof proof-grammar']);
    expect(useProofStore.getState().proofCount).toBe(1);
    expect(timers.delays).toEqual([]);
  });

  it('stops after the current batch when the editor is destroyed, and never sends a block twice', async () => {
    const long = 'parola '.repeat(500);
    const editor = editorWith(doc(p(text(`uno ${long}`)), p(text(`due ${long}`))));
    const second = editorWith(doc(p(text(`uno ${long}`))));
    checkers.onRequest = () => {
      if (checkers.sent.length === 1) editor.destroy();
    };
    await timers.fire();
    // The first editor's run stopped after its first batch; the second skipped the block being checked.
    expect(checkers.sent.map((b) => b.slice(0, 3))).toEqual(['uno']);
    expect(timers.delays).toEqual([]);
    expect(second.isDestroyed).toBe(false);
  });
});
