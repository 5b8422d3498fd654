// What the editor shows for footnote and citation nodes, read from the notes index.

import type { IndexedNote, NotesIndex, TextRun } from '../model/types';
import { t } from '../text/i18n';
import { runsText } from './runs';

export interface CiteDisplay {
  /** The superscript note number (note styles) or the in-text form (author-date styles). */
  label: string;
  /** True when the label is a note number to be raised. */
  superscript: boolean;
  /** True when the cited source no longer exists. */
  broken: boolean;
  /** The hover text: the citation's text, a line break and the editing hint. */
  title: string;
  /** The citation's formatted text (note or reference); empty until numbered. */
  runs: TextRun[];
}

function noteOf(index: NotesIndex, chapterId: string | null, id: string): IndexedNote | undefined {
  if (chapterId) return index.byChapter[chapterId]?.find((note) => note.id === id);
  for (const notes of Object.values(index.byChapter)) {
    const found = notes.find((note) => note.id === id);
    if (found) return found;
  }
  return undefined;
}

/** How a citation node shows: its note number in the note styles, else its in-text form or "(…)". */
export function citeDisplay(index: NotesIndex, id: string, chapterId: string | null = null): CiteDisplay {
  const broken = index.broken.has(id);
  if (index.noteStyle) {
    const number = index.numbers[id];
    const runs = noteOf(index, chapterId, id)?.text ?? [];
    return {
      label: number === undefined ? '?' : String(number),
      superscript: true,
      broken,
      runs,
      title: `${runsText(runs)}\n${t('Doppio clic per modificare')}`,
    };
  }
  const runs = index.inline[id] ?? [];
  const text = runsText(runs);
  return { label: text || '(…)', superscript: false, broken, runs, title: `${text}\n${t('Doppio clic per modificare')}` };
}

/** How a footnote reference shows: its number ("?" until numbered) and its hover text. */
export function footnoteDisplay(index: NotesIndex, id: string, text: string): { label: string; title: string } {
  const number = index.numbers[id];
  return { label: number === undefined ? '?' : String(number), title: `${text.trim() || t('Nota vuota')}\n${t('Clic per modificare')}` };
}
