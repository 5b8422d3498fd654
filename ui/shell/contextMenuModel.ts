// The program's context menu as data: which items show for what was clicked.
import { markText } from '../text/i18n';

export interface MenuItem {
  kind: 'item';
  id: string;
  label: string;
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

export interface ThesisTextContext {
  hasSelection: boolean;
  frozen: boolean;
  onLink: boolean;
  selectionText: string;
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

/** The menu inside the thesis text. */
export function thesisTextMenu(context: ThesisTextContext, keys: { cut: string; copy: string; paste: string; all: string; bold: string; italic: string; underline: string; link: string; footnote: string }): MenuEntry[] {
  const { hasSelection, frozen, onLink } = context;
  const entries: MenuEntry[] = [];
  if (hasSelection && !frozen) entries.push(item('cut', markText('Taglia'), { shortcut: keys.cut }));
  if (hasSelection) entries.push(item('copy', markText('Copia'), { shortcut: keys.copy }));
  if (!frozen) entries.push(item('paste', markText('Incolla'), { shortcut: keys.paste }));
  entries.push(item('selectAll', markText('Seleziona tutto'), { shortcut: keys.all }), separator);
  if (hasSelection && !frozen) {
    entries.push(item('bold', markText('Grassetto'), { shortcut: keys.bold }), item('italic', markText('Corsivo'), { shortcut: keys.italic }), item('underline', markText('Sottolineato'), { shortcut: keys.underline }), separator);
  }
  if (onLink) {
    entries.push(item('openLink', markText('Apri il link')), item('editLink', markText('Modifica link…'), { disabled: frozen }), item('removeLink', markText('Rimuovi link'), { disabled: frozen }));
  } else {
    entries.push(item('addLink', hasSelection ? markText('Aggiungi link web…') : markText('Inserisci link web…'), { shortcut: keys.link, disabled: frozen }));
  }
  entries.push(separator);
  if (!frozen) {
    entries.push(item('xref', markText('Rimando interno…')), item('cite', markText('Cita una fonte…')), item('footnote', markText('Nota a piè di pagina'), { shortcut: keys.footnote }), item('bookmark', markText('Segnalibro qui…')), separator);
  }
  entries.push(item('readAloud', hasSelection ? markText('Leggi ad alta voce la selezione') : markText('Leggi ad alta voce il capitolo')));
  if (!frozen) entries.push(item('dictate', markText('Detta qui')));
  entries.push(item('assistant', markText('Sinonimi e suggerimenti')));
  if (hasSelection) {
    entries.push(separator, item('addNote', markText('Aggiungi agli appunti')), item('searchWeb', markText('Cerca sul web «{text}»')));
  }
  return tidySeparators(entries);
}
