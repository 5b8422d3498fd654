// The notes index (footnote and note-style citation numbers across the thesis). The
// numbering itself belongs to the citations feature; the project store calls
// `buildNotesIndex` here on every recompute.

import { buildNotesIndex as numberNotes } from '../citations/notesindex';
import type { NotesIndex, Thesis } from './types';

/** An index with no notes. */
export const emptyNotesIndex: NotesIndex = Object.freeze({
  numbers: Object.freeze({}) as Record<string, number>,
  byChapter: Object.freeze({}) as NotesIndex['byChapter'],
  inline: Object.freeze({}) as NotesIndex['inline'],
  cited: new Set<string>() as ReadonlySet<string>,
  citeCount: Object.freeze({}) as Record<string, number>,
  noteStyle: true,
  style: 'umanistico',
  lang: 'it',
  broken: new Set<string>() as ReadonlySet<string>,
});

/** The notes index of a thesis as read in language `lang` (the primary language when null). */
export function buildNotesIndex(thesis: Thesis, lang: string | null): NotesIndex {
  return numberNotes(thesis, lang);
}
