// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { Editor, JSONContent } from '@tiptap/core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultSettings, useSettings } from '../../storage/settingsStore';
import { useWindow } from '../../state/windowStore';
import { doc, makeEditor, p, text } from '../testkit';
import { cleanAlternatives, matchCapital } from './alternatives';
import { REPETITION_DELAYS, Repetition, repetitionAt, repetitionKey } from './repetition';
import { RepetitionPopover, type RepetitionAi, type RepetitionLookups } from './RepetitionPopover';
import { ignoreRepetition, initialRepetitionState, openRepeatPopover, useRepetitionStore } from './store';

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
  get delays() {
    return this.pending.map((t) => t.ms);
  }
  fire() {
    const due = this.pending.splice(0);
    act(() => due.forEach((t) => t.run()));
  }
}

const gap = (words: number) => Array.from({ length: words }, () => 'il').join(' ');
const twice = `Analisi ${gap(5)} analisi.`;

let timers: ManualTimers;

function editorWith(content: JSONContent, language = 'it'): Editor {
  return makeEditor(content, [Repetition.configure({ language: () => language, setTimer: timers.set, clearTimer: timers.clear })]);
}

/** The highlighted texts with their classes. */
function highlights(editor: Editor): Array<[string, string]> {
  return (repetitionKey.getState(editor.state)?.find() ?? []).map((d) => [
    editor.state.doc.textBetween(d.from, d.to),
    // The class as drawn: decorations keep their attributes on an internal field.
    (d as unknown as { type: { attrs: { class: string } } }).type.attrs.class,
  ]);
}

beforeEach(() => {
  timers = new ManualTimers();
  useSettings.setState({ settings: defaultSettings(), loaded: true });
  useRepetitionStore.setState(initialRepetitionState);
});

afterEach(() => {
  cleanup();
  useRepetitionStore.setState(initialRepetitionState);
});

describe('the repetition extension', () => {
  it('scans on its timers and draws word and sentence highlights', () => {
    const sentence = 'Questa ricerca descrive metodi quantitativi moderni.';
    const editor = editorWith(doc(p(text(twice)), p(text(sentence)), p(text(sentence))));
    expect(timers.delays).toEqual([REPETITION_DELAYS.open]);
    expect(highlights(editor)).toEqual([]);
    timers.fire();
    const drawn = highlights(editor);
    expect(drawn.slice(0, 2)).toEqual([
      ['Analisi', 'repeat repeat-word'],
      ['analisi', 'repeat repeat-word'],
    ]);
    expect(drawn.filter(([, c]) => c.endsWith('phrase'))).toEqual([
      [sentence, 'repeat repeat-phrase'],
      [sentence, 'repeat repeat-phrase'],
    ]);
    // "analisi", the five content words of the sentence twice within 40 words, and the sentence group.
    expect(useRepetitionStore.getState().repeatCount).toBe(7);
  });

  it('moves the highlights with the edits and scans again 1800 ms after the last change', () => {
    const editor = editorWith(doc(p(text(twice))));
    timers.fire();
    editor.commands.insertContentAt(1, 'Premessa. ');
    expect(highlights(editor).map(([t]) => t)).toEqual(['Analisi', 'analisi']);
    editor.commands.insertContentAt(1, 'Altro. ');
    expect(timers.delays).toEqual([REPETITION_DELAYS.change]);
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, ` ${gap(20)} analisi`);
    timers.fire();
    expect(highlights(editor).map(([t]) => t)).toEqual(['Analisi', 'analisi', 'analisi']);
  });

  it('removes every highlight 150 ms after the setting is turned off, and draws them again when on', () => {
    const editor = editorWith(doc(p(text(twice))));
    timers.fire();
    act(() => useSettings.setState((s) => ({ settings: { ...s.settings, highlightRepetitions: false } })));
    expect(timers.delays).toEqual([REPETITION_DELAYS.setting]);
    timers.fire();
    expect(highlights(editor)).toEqual([]);
    expect(useRepetitionStore.getState().repeatCount).toBe(0);
    act(() => useSettings.setState((s) => ({ settings: { ...s.settings, highlightRepetitions: true } })));
    timers.fire();
    expect(highlights(editor)).toHaveLength(2);
  });

  it('leaves out keys ignored for the language 100 ms after they are ignored', () => {
    const editor = editorWith(doc(p(text(`${twice} Metodo ${gap(3)} metodo.`))));
    timers.fire();
    act(() => ignoreRepetition('en', 'analisi'));
    timers.fire();
    expect(highlights(editor)).toHaveLength(4);
    act(() => ignoreRepetition('it', 'analisi'));
    expect(timers.delays).toEqual([REPETITION_DELAYS.ignored]);
    timers.fire();
    expect(highlights(editor).map(([t]) => t)).toEqual(['Metodo', 'metodo']);
  });

  it('prefers the word to the sentence around it under a position', () => {
    const sentence = `Questa analisi descrive metodi moderni ${gap(2)} analisi.`;
    const editor = editorWith(doc(p(text(sentence)), p(text(sentence))));
    timers.fire();
    const hit = repetitionAt(editor.state, 1 + 'Questa an'.length);
    expect(hit).toMatchObject({ kind: 'word', key: 'analisi', count: 4 });
    expect(repetitionAt(editor.state, 2)).toMatchObject({ kind: 'phrase', key: 'p0', count: 2 });
  });
});

describe('alternatives', () => {
  it('are trimmed, without the word itself, used ones, long ones and repeats, at most 8', () => {
    const long = 'x'.repeat(80);
    const given = [' esame ', '', 'Analisi', 'studio', 'Esame', long, 'x'.repeat(79), 'indagine', 'a', 'b', 'c', 'd', 'e', 'f'];
    expect(cleanAlternatives(given, 'analisi', new Set(['studio']))).toEqual([
      'esame',
      'x'.repeat(79),
      'indagine',
      'a',
      'b',
      'c',
      'd',
      'e',
    ]);
  });

  it.each([
    ['studio', 'Analisi', 'Studio'],
    ['studio', 'analisi', 'studio'],
    ['studio', '«Analisi', 'studio'],
    ['élan', 'Énfasi', 'Élan'],
  ])('%s in place of %s is %s', (replacement, original, expected) => {
    expect(matchCapital(replacement, original)).toBe(expected);
  });
});

describe('the repetition popover', () => {
  const thesaurus: Record<string, string[]> = { analisi: ['esame', 'studio', 'analisi', 'indagine'] };
  const dictionaries = (ai: RepetitionAi | null = null): RepetitionLookups => ({
    synonyms: async (word) => thesaurus[word.toLowerCase()] ?? [],
    ai: () => ai,
  });

  function openOn(editor: Editor, pos: number) {
    const hit = repetitionAt(editor.state, pos)!;
    act(() => openRepeatPopover({ ...hit, x: 10, y: 10, language: 'it', view: editor.view }));
  }

  it('offers synonyms, writes the chosen one with the capital of the original and does not offer it again', async () => {
    const editor = editorWith(doc(p(text(`${twice} ${gap(3)} analisi.`))));
    timers.fire();
    render(<RepetitionPopover lookups={dictionaries()} />);
    openOn(editor, 2);
    expect(screen.getByText('«Analisi» ripetuta 3 volte')).toBeTruthy();
    expect(screen.getByText('Cerco alternative…')).toBeTruthy();
    await screen.findByText('esame');
    expect(screen.queryByRole('button', { name: 'analisi' })).toBeNull();
    fireEvent.click(screen.getByText('studio'));
    expect(editor.state.doc.textContent).toBe(`Studio ${gap(5)} analisi. ${gap(3)} analisi.`);
    expect(useRepetitionStore.getState().repeatPopover).toBeNull();
    timers.fire();
    openOn(editor, editor.state.doc.content.size - 4);
    await screen.findByText('esame');
    expect(screen.queryByText('studio')).toBeNull();
  });

  it('asks the AI when the dictionaries give fewer than five, and marks it', async () => {
    const asked: string[] = [];
    const ai: RepetitionAi = {
      synonyms: async (word) => (asked.push(word), ['disamina', 'esame']),
      rewrites: async () => [],
    };
    const editor = editorWith(doc(p(text(twice))));
    timers.fire();
    render(<RepetitionPopover lookups={dictionaries(ai)} />);
    openOn(editor, 2);
    await screen.findByText('disamina');
    expect(asked).toEqual(['Analisi']);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual([
      'esame',
      'studio',
      'indagine',
      'disamina',
      'Non evidenziare più',
      'Aggiorna',
    ]);
    expect(screen.getByText('anche con l’IA')).toBeTruthy();
  });

  it('says what is missing when nothing is found', async () => {
    const sentence = 'Questa ricerca descrive metodi quantitativi moderni.';
    const editor = editorWith(doc(p(text(`Metodo ${gap(3)} metodo.`)), p(text(sentence)), p(text(sentence))));
    timers.fire();
    render(<RepetitionPopover lookups={dictionaries()} />);
    openOn(editor, 2);
    await screen.findByText(/Nessun sinonimo nei dizionari/);
    fireEvent.click(screen.getByText('Apri le impostazioni'));
    expect(useWindow.getState().dialog).toBe('settings');
    const phrase = repetitionKey
      .getState(editor.state)!
      .find()
      .find((d) => d.spec.kind === 'phrase')!;
    openOn(editor, phrase.from + 1);
    await screen.findByText('Per riformulare le frasi serve un servizio di IA.');
    expect(screen.getByText('Frase ripetuta o molto simile')).toBeTruthy();
  });

  it('stops highlighting a key with "Non evidenziare più" and closes on Escape', async () => {
    const editor = editorWith(doc(p(text(twice))));
    timers.fire();
    render(<RepetitionPopover lookups={dictionaries()} />);
    openOn(editor, 2);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(useRepetitionStore.getState().repeatPopover).toBeNull();
    openOn(editor, 2);
    fireEvent.click(screen.getByText('Non evidenziare più'));
    expect([...useRepetitionStore.getState().repeatIgnored]).toEqual(['it|analisi']);
    timers.fire();
    await waitFor(() => expect(highlights(editor)).toEqual([]));
  });
});
