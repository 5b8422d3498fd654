// The notes index (footnote and note-style citation numbers across the thesis) is built by
// the citations feature. Until it exists, `buildNotesIndex` answers an empty index; the
// project store calls it on every recompute, so filling in this one function wires it up.

import type { NotesIndex, Thesis } from './types';

/** An index with no notes. */
export const emptyNotesIndex: NotesIndex = Object.freeze({
  numbers: Object.freeze({}) as Record<string, number>,
  byChapter: Object.freeze({}) as NotesIndex['byChapter'],
  inline: Object.freeze({}) as NotesIndex['inline'],
  cited: new Set<string>() as ReadonlySet<string>,
  citeCount: Object.freeze({}) as Record<string, number>,
  noteStyle: false,
});

/** The notes index of a thesis as read in language `lang` (the primary language when null). */
export function buildNotesIndex(_thesis: Thesis, _lang: string | null): NotesIndex {
  return emptyNotesIndex;
}
