// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { isEnabled, noThesis, registerActions } from '../state/actions';
import { ChapterEditor, type ChapterEditorProps } from './ChapterEditor';
import { getActiveEditor } from './activeeditor';
import { memoryHost } from './hostkit';
import type { DocNode } from '../model/types';

const chapter = (id: string, words: string): DocNode => ({
  type: 'doc',
  content: [{ type: 'paragraph', attrs: { id: `${id}-p` }, content: [{ type: 'text', text: words }] }],
});

function setup(overrides: Partial<ChapterEditorProps> = {}) {
  const host = memoryHost();
  const stored: Array<[string, DocNode]> = [];
  const base: ChapterEditorProps = {
    host,
    chapterId: 'c1',
    content: chapter('c1', 'primo'),
    lang: 'it',
    primaryLanguage: true,
    frozen: false,
    locked: false,
    nativeSpellcheck: false,
    focusMode: false,
    zoom: 1,
    onZoom: () => {},
    onStore: (id, content) => stored.push([id, content]),
    scrollTarget: null,
    onScrollTargetHandled: () => {},
    ...overrides,
  };
  const view = render(<ChapterEditor {...base} />);
  const rerender = (patch: Partial<ChapterEditorProps>) => view.rerender(<ChapterEditor {...base} {...patch} />);
  return { host, stored, view, rerender, editor: () => getActiveEditor()! };
}

const textOf = (content: DocNode) => content.content.map((b) => b.content?.map((n) => n.text).join('') ?? '').join('|');

describe('ChapterEditor', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('shows the chapter and stores edits 300 ms after the last change', () => {
    const { stored, editor } = setup();
    expect(editor().getText()).toBe('primo');
    act(() => {
      editor().commands.insertContentAt(6, ' testo');
    });
    act(() => vi.advanceTimersByTime(200));
    act(() => {
      editor().commands.insertContentAt(12, '!');
    });
    act(() => vi.advanceTimersByTime(299));
    expect(stored).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(stored).toHaveLength(1);
    expect(stored[0][0]).toBe('c1');
    expect(textOf(stored[0][1])).toBe('primo testo!');
  });

  it('stores pending edits under the old chapter at once on switching, with a fresh undo history', () => {
    const { stored, editor, rerender, view } = setup();
    act(() => {
      editor().commands.insertContentAt(6, ' modificato');
    });
    act(() => rerender({ chapterId: 'c2', content: chapter('c2', 'secondo') }));
    expect(stored.map(([id, content]) => [id, textOf(content)])).toEqual([['c1', 'primo modificato']]);
    expect(editor().getText()).toBe('secondo');
    expect(editor().state.selection.from).toBe(1);
    expect(editor().can().undo()).toBe(false);
    expect(view.getByTitle(/^Annulla/).hasAttribute('disabled')).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    expect(stored).toHaveLength(1);
  });

  it('stores at once when unmounted', () => {
    const { stored, editor, view } = setup();
    act(() => {
      editor().commands.insertContentAt(6, '!');
    });
    view.unmount();
    expect(stored.map(([, content]) => textOf(content))).toEqual(['primo!']);
  });

  it('gives top-level blocks ids on opening and stores them, unless frozen or translated', () => {
    const bare: DocNode = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'x' }] }] };
    const opened = setup({ content: bare });
    expect(opened.stored).toHaveLength(1);
    const id = opened.stored[0][1].content[0].attrs!.id;
    expect(id).toMatch(/^[\w-]{10}$/);
    expect(opened.editor().state.doc.firstChild!.attrs.id).toBe(id);
    cleanup();
    expect(setup({ content: bare, frozen: true }).stored).toEqual([]);
    cleanup();
    expect(setup({ content: bare, primaryLanguage: false }).stored).toEqual([]);
  });

  it('is read-only and has no toolbar while frozen or locked', () => {
    const { editor, rerender, view } = setup();
    expect(view.container.querySelector('[role="toolbar"]')).not.toBeNull();
    act(() => rerender({ locked: true }));
    expect(editor().isEditable).toBe(false);
    expect(view.container.querySelector('[role="toolbar"]')).toBeNull();
    act(() => rerender({ locked: false, frozen: false }));
    expect(editor().isEditable).toBe(true);
  });

  it('keeps unreadable content untouched: read-only, an error notice, nothing stored', () => {
    const broken: DocNode = { type: 'doc', content: [{ type: 'table', content: [] }] };
    const { host, stored, editor, rerender } = setup();
    act(() => rerender({ chapterId: 'c2', content: broken }));
    expect(editor().isEditable).toBe(false);
    expect(host.toasts[0].kind).toBe('error');
    act(() => vi.advanceTimersByTime(1000));
    expect(stored).toEqual([]);
    expect(editor().getText()).toBe('');
  });

  it('sets the language and spell-check of the editable element', () => {
    const { view, rerender } = setup({ lang: 'en', nativeSpellcheck: true });
    const body = () => view.container.querySelector('.thesis-body')!;
    expect(body().getAttribute('lang')).toBe('en');
    expect(body().getAttribute('spellcheck')).toBe('true');
    act(() => rerender({ lang: 'it', nativeSpellcheck: false }));
    expect(body().getAttribute('lang')).toBe('it');
    expect(body().getAttribute('spellcheck')).toBe('false');
  });

  // The page follows the language of the text, whatever the interface's direction.
  it.each([
    ['rtl', 'it', 'ltr'],
    ['ltr', 'ar', 'rtl'],
    ['ltr', 'he-IL', 'rtl'],
    ['rtl', 'fa', 'rtl'],
  ] as const)('with the interface %s, a %s text is laid out %s', (interfaceDir, lang, expected) => {
    document.documentElement.dir = interfaceDir;
    try {
      const { view } = setup({ lang });
      const page = view.container.querySelector('.chapter-page')!;
      const body = view.container.querySelector('.thesis-body')!;
      expect([page.getAttribute('dir'), page.getAttribute('lang')]).toEqual([expected, lang]);
      expect(body.getAttribute('dir')).toBe(expected);
    } finally {
      document.documentElement.dir = '';
    }
  });

  it('shows note numbers from the notes index, "?" until numbered, and the notes under the page', () => {
    const content: DocNode = {
      type: 'doc',
      content: [
        {
          type: 'paragraph',
          attrs: { id: 'p1' },
          content: [
            { type: 'text', text: 'a' },
            { type: 'footnote', attrs: { id: 'n1', text: 'Vedi sopra' } },
          ],
        },
      ],
    };
    const { host, view, editor } = setup({ content });
    const chip = () => view.container.querySelector('.chip-footnote')!;
    expect(chip().textContent).toBe('?');
    expect(chip().getAttribute('title')).toBe('Vedi sopra\nClic per modificare');
    act(() =>
      host.change({
        notesIndexValue: {
          numbers: { n1: 4 },
          byChapter: { c1: [{ id: 'n1', kind: 'footnote', number: 4, text: [{ text: 'Vedi sopra' }] }] },
          inline: {},
          noteStyle: false,
        },
      }),
    );
    expect(chip().textContent).toBe('4');
    const box = view.container.querySelector<HTMLTextAreaElement>('[data-note="n1"] textarea')!;
    expect(box.value).toBe('Vedi sopra');
    act(() => {
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
      setter.call(box, 'Vedi oltre');
      box.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(chip().getAttribute('title')).toBe('Vedi oltre\nClic per modificare');
    act(() => {
      editor().commands.undo();
    });
    expect(chip().getAttribute('title')).toBe('Vedi sopra\nClic per modificare');
  });

  it('shows cross references by their target label and marks broken ones', () => {
    const content: DocNode = {
      type: 'doc',
      content: [
        {
          type: 'paragraph',
          attrs: { id: 'p1' },
          content: [
            { type: 'xref', attrs: { target: 'h1' } },
            { type: 'xref', attrs: { target: 'gone' } },
          ],
        },
      ],
    };
    const { host, view } = setup({ content });
    act(() =>
      host.change({
        outlineValue: {
          targets: { h1: { id: 'h1', kind: 'section', chapterId: 'c1', number: '1.2', title: 'Metodo', label: '§ 1.2', level: 2 } },
          list: [],
        },
      }),
    );
    const [ok, broken] = Array.from(view.container.querySelectorAll('.chip-xref'));
    expect(ok.textContent).toBe('§ 1.2');
    expect(ok.getAttribute('title')).toMatch(/^Vai a: Metodo {2}\((Ctrl|⌘)\+clic\)$/);
    expect(broken.textContent).toBe('rimando non valido');
    expect(broken.getAttribute('title')).toBe('Il punto di arrivo di questo rimando è stato eliminato');
    ok.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    broken.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(host.navigations).toEqual(['h1']);
  });
});

describe('the toolbar and the action table', () => {
  afterEach(cleanup);

  it('enables a button with the predicate that guards its action', () => {
    const cite = vi.fn();
    const unregister = registerActions([
      { id: 'cite', label: 'Cita una fonte…', caption: 'Cita', when: (c) => c.hasSelection, perform: cite },
    ]);
    try {
      const { view, editor } = setup();
      const button = view.getByRole('button', { name: 'Cita' });
      expect(button.hasAttribute('disabled')).toBe(true);
      fireEvent.click(button);
      expect(cite).not.toHaveBeenCalled();
      act(() => {
        editor().commands.setTextSelection({ from: 1, to: 4 });
      });
      expect(button.hasAttribute('disabled')).toBe(false);
      fireEvent.click(button);
      expect(cite).toHaveBeenCalledTimes(1);
    } finally {
      unregister();
    }
  });

  it('holds the editor actions while mounted and runs them from its buttons', () => {
    const { view, editor } = setup();
    act(() => {
      editor().commands.setTextSelection({ from: 1, to: 4 });
    });
    fireEvent.click(view.getByTitle('Grassetto (Ctrl+B)'));
    expect(editor().isActive('bold')).toBe(true);
    view.unmount();
    expect(isEnabled('bold', { ...noThesis, thesisOpen: true })).toBe(false);
  });
});
