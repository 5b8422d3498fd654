import { describe, expect, it } from 'vitest';
import { matchEditorShortcut } from './shortcuts';

describe('matchEditorShortcut', () => {
  const key = (k: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) => ({
    key: k, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods,
  });
  it.each([
    [key('k', { ctrlKey: true }), false, 'link'],
    [key('k', { metaKey: true }), true, 'link'],
    [key('k', { metaKey: true }), false, null],
    [key('C', { ctrlKey: true, shiftKey: true }), false, 'cite'],
    [key('N', { metaKey: true, shiftKey: true }), true, 'footnote'],
    [key('F', { ctrlKey: true, shiftKey: true }), false, 'toggleFocus'],
    [key('k', { ctrlKey: true, altKey: true }), false, null],
    [key('b', { ctrlKey: true }), false, null],
  ] as const)('%j on Apple %s → %s', (event, apple, action) => {
    expect(matchEditorShortcut(event, apple, false)).toBe(action);
  });

  it('Escape leaves focus mode only when no dialog is open', () => {
    expect(matchEditorShortcut(key('Escape'), false, false)).toBe('leaveFocus');
    expect(matchEditorShortcut(key('Escape'), false, true)).toBeNull();
  });
});
