import { describe, expect, it, vi } from 'vitest';
import { createActionTable, noThesis, type Action, type ActionContext, type KeyPress } from './actions';

const open: ActionContext = { ...noThesis, thesisOpen: true };
const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

function fixture() {
  const table = createActionTable();
  const done: string[] = [];
  const action = (id: Action['id'], extra: Partial<Action> = {}): Action => ({ id, label: id, perform: () => done.push(id), ...extra });
  table.registerActions([
    action('settings', { shortcut: { key: ',' } }),
    action('save', { shortcut: { key: 's' }, when: (c) => c.thesisOpen }),
    action('saveAs', { shortcut: { key: 's', shift: true }, when: (c) => c.thesisOpen }),
    action('bold', { shortcut: { key: 'b', native: true } }),
    action('removeLink', { when: (c) => c.onLink && !c.frozen }),
  ]);
  return { table, done, action };
}

describe('action table', () => {
  it('rejects an id registered twice, naming it, and keeps the first', () => {
    const { table, action, done } = fixture();
    expect(() => table.registerActions([action('open'), action('save')])).toThrow('Action "save" is already registered');
    expect(() => table.registerActions([action('open'), action('open')])).toThrow('Action "open" is already registered');
    expect(table.isEnabled('open', open)).toBe(false);
    table.perform('save', open);
    expect(done).toEqual(['save']);
  });

  it('takes registered actions out again, so they can be registered anew', () => {
    const { table, action } = fixture();
    const remove = table.registerActions([action('print')]);
    remove();
    expect(table.isEnabled('print', open)).toBe(false);
    expect(() => table.registerActions([action('print')])).not.toThrow();
  });

  it.each([
    ['save', noThesis, false],
    ['save', open, true],
    ['removeLink', { ...open, onLink: true }, true],
    ['removeLink', { ...open, onLink: true, frozen: true }, false],
    ['settings', noThesis, true],
    ['xref', open, false],
  ] as const)('%s in %j: the button and the action agree on %s', (id, context, expected) => {
    const { table, done } = fixture();
    expect(table.view(id, context).enabled).toBe(expected);
    expect(table.isEnabled(id, context)).toBe(expected);
    expect(table.perform(id, context)).toBe(expected);
    expect(done).toEqual(expected ? [id] : []);
  });

  it.each([
    [press('s', { ctrlKey: true }), false, open, 'save'],
    [press('S', { ctrlKey: true, shiftKey: true }), false, open, 'saveAs'],
    [press('s', { metaKey: true }), true, open, 'save'],
    [press('s', { ctrlKey: true }), true, open, null],
    [press('s', { metaKey: true }), false, open, null],
    [press('s', { ctrlKey: true, altKey: true }), false, open, null],
    [press('s'), false, open, null],
    [press('s', { ctrlKey: true }), false, noThesis, null],
    [press(',', { ctrlKey: true }), false, noThesis, 'settings'],
    [press('b', { ctrlKey: true }), false, open, null],
    [press('x', { ctrlKey: true }), false, open, null],
  ] as const)('%j (macOS %s) → %s', (key, mac, context, expected) => {
    expect(fixture().table.matchShortcut(key, context, mac)).toBe(expected);
  });

  // Non-Latin layouts match by the physical key; Latin ones keep matching by the character.
  it.each([
    [press('ы', { ctrlKey: true, code: 'KeyS' }), 'save'],
    [press('Ы', { ctrlKey: true, shiftKey: true, code: 'KeyS' }), 'saveAs'],
    [press('س', { ctrlKey: true, code: 'KeyS' }), 'save'],
    [press('б', { ctrlKey: true, code: 'Comma' }), 'settings'],
    [press('s', { ctrlKey: true, code: 'KeyL' }), 'save'],
    [press('q', { ctrlKey: true, code: 'KeyS' }), null],
    [press('é', { ctrlKey: true, code: 'KeyS' }), null],
    [press('ы', { ctrlKey: true, code: 'Unidentified' }), null],
    [press('ы', { ctrlKey: true }), null],
  ] as const)('%j on a thesis → %s', (key, expected) => {
    expect(fixture().table.matchShortcut(key, open, false)).toBe(expected);
  });

  it.each([
    ['save', false, 'Ctrl+S'],
    ['saveAs', false, 'Ctrl+⇧S'],
    ['save', true, '⌘S'],
    ['saveAs', true, '⌘⇧S'],
    ['bold', false, 'Ctrl+B'],
    ['removeLink', false, ''],
  ] as const)('labels %s (macOS %s) as %s', (id, mac, expected) => {
    const { table } = fixture();
    expect(table.shortcutLabel(id, mac)).toBe(expected);
    expect(table.view(id, open, mac).shortcut).toBe(expected);
  });

  it('shows the label that fits the selection, with its values', () => {
    const table = createActionTable();
    table.registerActions([
      { id: 'searchWeb', label: 'Cerca «{text}»', labelValues: (c) => ({ text: c.selectionText }), perform: vi.fn() },
      { id: 'readAloud', label: 'capitolo', labelFor: (c) => (c.hasSelection ? 'selezione' : 'capitolo'), perform: vi.fn() },
    ]);
    expect(table.view('searchWeb', { ...open, selectionText: 'mare' })).toMatchObject({
      label: 'Cerca «{text}»',
      labelValues: { text: 'mare' },
    });
    expect(table.view('readAloud', { ...open, hasSelection: true }).label).toBe('selezione');
    expect(table.view('readAloud', open).label).toBe('capitolo');
  });
});
