import { describe, expect, it } from 'vitest';
import { fieldMenu, searchLabelText, separator, thesisTextMenu, tidySeparators, type MenuEntry } from './contextMenuModel';

const keys = { cut: 'X', copy: 'C', paste: 'V', all: 'A', bold: 'B', italic: 'I', underline: 'U', link: 'K', footnote: 'N' };
const ids = (entries: MenuEntry[]) => entries.map((e) => (e.kind === 'separator' ? '|' : e.id)).join(' ');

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
    [{ hasSelection: true, frozen: false, onLink: false }, 'cut copy paste selectAll | bold italic underline | addLink | xref cite footnote bookmark | readAloud dictate assistant | addNote searchWeb'],
    [{ hasSelection: false, frozen: false, onLink: true }, 'paste selectAll | openLink editLink removeLink | xref cite footnote bookmark | readAloud dictate assistant'],
    [{ hasSelection: true, frozen: true, onLink: false }, 'copy selectAll | addLink | readAloud assistant | addNote searchWeb'],
  ])('thesis text %j', (context, expected) => {
    expect(ids(thesisTextMenu({ ...context, selectionText: 'x' }, keys))).toBe(expected);
  });

  it('labels web searches with at most 22 characters of a long selection', () => {
    expect(searchLabelText('mobilità dolce')).toBe('mobilità dolce');
    expect(searchLabelText('a'.repeat(24))).toBe('a'.repeat(24));
    expect(searchLabelText('a'.repeat(25))).toBe(`${'a'.repeat(22)}…`);
  });
});
