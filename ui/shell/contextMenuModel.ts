// The program's context menu as data: which items show for what was clicked.
import type { ActionContext, ActionId, ActionView } from '../state/actions';
import { markText } from '../text/i18n';

export interface MenuItem {
  kind: 'item';
  id: string;
  label: string;
  labelValues?: Record<string, string>;
  shortcut?: string;
  disabled?: boolean;
}

export interface MenuSeparator {
  kind: 'separator';
}

export type MenuEntry = MenuItem | MenuSeparator;

export const separator: MenuSeparator = { kind: 'separator' };

/** Drops separators that would stand first, last or twice in a row. */
export function tidySeparators(entries: readonly MenuEntry[]): MenuEntry[] {
  const out: MenuEntry[] = [];
  for (const entry of entries) {
    if (entry.kind === 'separator' && (out.length === 0 || out[out.length - 1].kind === 'separator')) continue;
    out.push(entry);
  }
  while (out.length > 0 && out[out.length - 1].kind === 'separator') out.pop();
  return out;
}

export interface FieldContext {
  hasSelection: boolean;
  editable: boolean;
}

const item = (id: string, label: string, extra: Partial<MenuItem> = {}): MenuItem => ({ kind: 'item', id, label, ...extra });

/** The menu of a text field: cut, copy, paste, select all. */
export function fieldMenu(context: FieldContext, keys: { cut: string; copy: string; paste: string; all: string }): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (context.hasSelection && context.editable) entries.push(item('cut', markText('Taglia'), { shortcut: keys.cut }));
  if (context.hasSelection) entries.push(item('copy', markText('Copia'), { shortcut: keys.copy }));
  if (context.editable) entries.push(item('paste', markText('Incolla'), { shortcut: keys.paste }));
  entries.push(separator, item('selectAll', markText('Seleziona tutto'), { shortcut: keys.all }));
  return tidySeparators(entries);
}

/** "Cerca sul web «…»" shows the selection cut to 22 characters and "…" when longer than 24. */
export function searchLabelText(selection: string): string {
  const text = selection.trim().replace(/\s+/g, ' ');
  return text.length > 24 ? `${text.slice(0, 22)}…` : text;
}

/** How the action table shows an action now: label, key, enabled. */
export type DescribeAction = (id: ActionId) => ActionView;

/**
 * The menu inside the thesis text. This decides which actions show for what was clicked;
 * their labels, keys and whether they apply come from the action table.
 */
export function thesisTextMenu(context: ActionContext, describe: DescribeAction): MenuEntry[] {
  const { hasSelection, frozen, onLink } = context;
  const action = (id: ActionId): MenuItem => {
    const shown = describe(id);
    return {
      kind: 'item',
      id,
      label: shown.label,
      labelValues: shown.labelValues,
      shortcut: shown.shortcut || undefined,
      disabled: !shown.enabled,
    };
  };
  const entries: MenuEntry[] = [];
  if (hasSelection && !frozen) entries.push(action('cut'));
  if (hasSelection) entries.push(action('copy'));
  if (!frozen) entries.push(action('paste'));
  entries.push(action('selectAll'), separator);
  if (hasSelection && !frozen) entries.push(action('bold'), action('italic'), action('underline'), separator);
  if (onLink) entries.push(action('openLink'), action('editLink'), action('removeLink'));
  else entries.push(action('link'));
  entries.push(separator);
  if (!frozen) entries.push(action('xref'), action('cite'), action('footnote'), action('bookmark'), separator);
  entries.push(action('readAloud'));
  if (!frozen) entries.push(action('dictation'));
  entries.push(action('assistant'));
  if (hasSelection) entries.push(separator, action('addNote'), action('searchWeb'));
  return tidySeparators(entries);
}
