// The empty notes index. The numbering itself is the citations' job (`buildNotesIndex`);
// the thesis store calls it on every recompute.

import type { NotesIndex } from './types';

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
