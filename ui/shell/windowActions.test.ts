import { describe, expect, it } from 'vitest';
import { editorActions } from '../editor/actions';
import { createActionTable, formatShortcut, noThesis, type KeyPress } from '../state/actions';
import { windowActions } from './windowActions';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});
const everyAction = [...windowActions, ...editorActions];

function programTable() {
  const table = createActionTable();
  table.registerActions(everyAction);
  return table;
}

describe("the program's actions", () => {
  it('have no two actions on the same key', () => {
    const keys = everyAction.flatMap((action) => (action.shortcut ? [formatShortcut(action.shortcut, false)] : []));
    const twice = keys.filter((key, i) => keys.indexOf(key) !== i);
    expect(twice).toEqual([]);
  });

  it.each([
    [press(',', { ctrlKey: true }), false, 'settings'],
    [press('s', { ctrlKey: true }), true, 'save'],
    [press('S', { ctrlKey: true, shiftKey: true }), true, 'saveAs'],
    [press('A', { ctrlKey: true, shiftKey: true }), true, 'toggleAssistant'],
    [press('o', { ctrlKey: true }), false, 'open'],
    [press('k', { ctrlKey: true }), true, 'link'],
    [press('C', { ctrlKey: true, shiftKey: true }), true, 'cite'],
    [press('N', { ctrlKey: true, shiftKey: true }), true, 'footnote'],
    [press('F', { ctrlKey: true, shiftKey: true }), true, 'toggleFocus'],
    [press('D', { ctrlKey: true, shiftKey: true }), true, 'dictation'],
    [press('s', { ctrlKey: true }), false, null],
    [press('e', { ctrlKey: true }), false, null],
    [press('s'), true, null],
    [press('s', { ctrlKey: true, altKey: true }), true, null],
    [press('x', { ctrlKey: true }), true, null],
    [press('b', { ctrlKey: true }), true, null],
  ] as const)('%j with thesis=%s → %s', (key, open, expected) => {
    expect(programTable().matchShortcut(key, { ...noThesis, thesisOpen: open }, false)).toBe(expected);
  });

  it('leave the link and footnote keys alone in a frozen thesis', () => {
    const frozen = { ...noThesis, thesisOpen: true, frozen: true };
    expect(programTable().matchShortcut(press('k', { ctrlKey: true }), frozen, false)).toBeNull();
    expect(programTable().matchShortcut(press('N', { ctrlKey: true, shiftKey: true }), frozen, false)).toBeNull();
    expect(programTable().matchShortcut(press('C', { ctrlKey: true, shiftKey: true }), frozen, false)).toBe('cite');
  });

  it('use Cmd on macOS and label keys per platform', () => {
    const table = programTable();
    expect(table.matchShortcut(press('s', { metaKey: true }), { ...noThesis, thesisOpen: true }, true)).toBe('save');
    expect(table.matchShortcut(press('s', { ctrlKey: true }), { ...noThesis, thesisOpen: true }, true)).toBeNull();
    expect(table.shortcutLabel('save', false)).toBe('Ctrl+S');
    expect(table.shortcutLabel('toggleAssistant', false)).toBe('Ctrl+⇧A');
    expect(table.shortcutLabel('save', true)).toBe('⌘S');
  });
});
