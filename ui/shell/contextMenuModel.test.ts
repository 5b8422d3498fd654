import { describe, expect, it } from 'vitest';
import { editorActions } from '../editor/actions';
import { createActionTable, type ActionContext } from '../state/actions';
import { fieldMenu, searchLabelText, separator, thesisTextMenu, tidySeparators, type MenuEntry } from './contextMenuModel';
import { windowActions } from './windowActions';

const keys = { cut: 'X', copy: 'C', paste: 'V', all: 'A' };
const ids = (entries: MenuEntry[]) => entries.map((e) => (e.kind === 'separator' ? '|' : e.id)).join(' ');

const table = createActionTable();
table.registerActions([...windowActions, ...editorActions]);
const thesisMenu = (context: Omit<ActionContext, 'thesisOpen'>) => {
  const full = { ...context, thesisOpen: true };
  return thesisTextMenu(full, (id) => table.view(id, full, false));
};

describe('context menu', () => {
  it('never shows a separator first, last or twice in a row', () => {
    const a = { kind: 'item', id: 'a', label: 'A' } as const;
    expect(ids(tidySeparators([separator, a, separator, separator, a, separator]))).toBe('a | a');
    expect(tidySeparators([separator, separator])).toEqual([]);
  });

  it.each([
    [{ hasSelection: true, editable: true }, 'cut copy paste | selectAll'],
    [{ hasSelection: false, editable: true }, 'paste | selectAll'],
    [{ hasSelection: true, editable: false }, 'copy | selectAll'],
    [{ hasSelection: false, editable: false }, 'selectAll'],
  ])('text field %j → %s', (context, expected) => {
    expect(ids(fieldMenu(context, keys))).toBe(expected);
  });

  it.each([
    [
      { hasSelection: true, frozen: false, onLink: false },
      'cut copy paste selectAll | bold italic underline | link | xref cite footnote bookmark | readAloud dictation assistant | addNote searchWeb',
    ],
    [
      { hasSelection: false, frozen: false, onLink: true },
      'paste selectAll | openLink editLink removeLink | xref cite footnote bookmark | readAloud dictation assistant',
    ],
    [{ hasSelection: true, frozen: true, onLink: false }, 'copy selectAll | link | readAloud assistant | addNote searchWeb'],
  ])('thesis text %j', (context, expected) => {
    expect(ids(thesisMenu({ ...context, selectionText: 'x' }))).toBe(expected);
  });

  it.each([
    [{ hasSelection: false, frozen: false, onLink: false }, ''],
    [{ hasSelection: true, frozen: true, onLink: false }, 'link'],
    [{ hasSelection: false, frozen: true, onLink: true }, 'editLink removeLink'],
  ])('thesis text %j greys out what a frozen thesis forbids: %s', (context, expected) => {
    const greyed = thesisMenu({ ...context, selectionText: 'x' }).filter((e) => e.kind === 'item' && e.disabled);
    expect(ids(greyed)).toBe(expected);
  });

  it('labels its items and keys from the table, by the selection', () => {
    const shown = (context: Omit<ActionContext, 'thesisOpen'>) =>
      thesisMenu(context).flatMap((e) => (e.kind === 'item' ? [`${e.label}${e.shortcut ? ` ${e.shortcut}` : ''}`] : []));
    expect(shown({ hasSelection: true, frozen: false, onLink: false, selectionText: 'mare' })).toEqual([
      'Taglia Ctrl+X',
      'Copia Ctrl+C',
      'Incolla Ctrl+V',
      'Seleziona tutto Ctrl+A',
      'Grassetto Ctrl+B',
      'Corsivo Ctrl+I',
      'Sottolineato Ctrl+U',
      'Aggiungi link web… Ctrl+K',
      'Rimando interno…',
      'Cita una fonte… Ctrl+⇧C',
      'Nota a piè di pagina Ctrl+⇧N',
      'Segnalibro qui…',
      'Leggi ad alta voce la selezione Ctrl+⇧L',
      'Detta qui Ctrl+⇧D',
      'Sinonimi e suggerimenti',
      'Aggiungi agli appunti',
      'Cerca sul web «{text}»',
    ]);
    expect(shown({ hasSelection: false, frozen: false, onLink: true, selectionText: '' }).slice(2, 5)).toEqual([
      'Apri il link',
      'Modifica link…',
      'Rimuovi link',
    ]);
    expect(shown({ hasSelection: false, frozen: false, onLink: false, selectionText: '' })).toContain('Inserisci link web… Ctrl+K');
    expect(shown({ hasSelection: false, frozen: false, onLink: false, selectionText: '' })).toContain(
      'Leggi ad alta voce il capitolo Ctrl+⇧L',
    );
  });

  it('fills the web search label with the shortened selection', () => {
    const search = thesisMenu({
      hasSelection: true,
      frozen: false,
      onLink: false,
      selectionText: '  una   selezione molto lunga da cercare ',
    }).find((e) => e.kind === 'item' && e.id === 'searchWeb');
    expect(search).toMatchObject({ labelValues: { text: 'una selezione molto lu…' } });
  });

  it('labels web searches with at most 22 characters of a long selection', () => {
    expect(searchLabelText('mobilità dolce')).toBe('mobilità dolce');
    expect(searchLabelText('a'.repeat(24))).toBe('a'.repeat(24));
    expect(searchLabelText('a'.repeat(25))).toBe(`${'a'.repeat(22)}…`);
  });
});
