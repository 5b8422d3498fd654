// The numbering pass: footnote and note numbers across the thesis, the text of every
// citation, and which sources are cited.

import type { ContentNode, IndexedNote, NotesIndex, Source, Thesis } from '../model/types';
import { citeLabel, labelLanguage } from './labels';
import { citationInline, citationNote } from './notes';
import { styleOf, type NoteMode, type Runs } from './types';

type Previous = { kind: 'footnote' } | { kind: 'cite'; sourceId: string; locator: string } | null;

const attr = (node: ContentNode, key: string): string => {
  const value = node.attrs?.[key];
  return typeof value === 'string' ? value : '';
};

// Stored sources are never changed in place, so a formatted citation can be remembered per
// source object and (style, mode, language, locator); the pass then formats only what changed.
const formatted = new WeakMap<Source, Map<string, Runs>>();

function remembered(source: Source, key: string, format: () => Runs): Runs {
  let byKey = formatted.get(source);
  if (!byKey) formatted.set(source, (byKey = new Map()));
  let runs = byKey.get(key);
  if (!runs) {
    runs = format();
    byKey.set(key, runs);
  }
  return runs;
}

/** The label language of a thesis read in `lang`: that language, else the document language, else the primary. */
export function thesisLabelLanguage(thesis: Thesis, lang?: string | null): string {
  return lang || thesis.meta?.docLang || thesis.meta?.languages?.primary || 'it';
}

/** The top-level blocks of a chapter as read in `lang`: translated blocks where there are some. */
function blocksIn(chapter: Thesis['chapters'][number], lang: string | null, primary: string): ContentNode[] {
  const blocks = chapter.content?.content ?? [];
  if (!lang || lang === primary) return blocks;
  const translated = chapter.translations?.[lang]?.blocks;
  if (!translated) return blocks;
  const out: ContentNode[] = [];
  for (const block of blocks) {
    const id = block.attrs?.id;
    const entry = typeof id === 'string' ? translated[id] : undefined;
    if (entry && Array.isArray(entry.nodes)) out.push(...entry.nodes);
    else out.push(block);
  }
  return out;
}

/**
 * Numbers every footnote and note-style citation, formats every citation and counts the
 * sources cited. The counter restarts at each chapter unless `notesRestart` is
 * `continuous`; "already cited" is global to the thesis; the ivi/ibidem chain starts afresh
 * in every chapter and is broken by a footnote.
 */
export function buildNotesIndex(thesis: Thesis, lang: string | null): NotesIndex {
  const style = styleOf(thesis.meta?.citationStyle);
  const noteStyle = style.kind === 'note';
  const primary = thesis.meta?.languages?.primary || 'it';
  const labelLang = thesisLabelLanguage(thesis, lang);
  const deleted: Runs = [{ text: `[${citeLabel('deletedSource', labelLanguage(labelLang))}]` }];
  const restart = thesis.meta?.notesRestart !== 'continuous';
  const sources = new Map<string, Source>();
  for (const source of thesis.sources ?? []) if (source && typeof source.id === 'string') sources.set(source.id, source);

  const numbers: Record<string, number> = {};
  const byChapter: Record<string, IndexedNote[]> = {};
  const inline: Record<string, Runs> = {};
  const cited = new Set<string>();
  const citeCount: Record<string, number> = {};
  const broken = new Set<string>();
  const seen = new Set<string>();
  let counter = 0;

  for (const chapter of thesis.chapters ?? []) {
    if (restart) counter = 0;
    let previous: Previous = null;
    const notes: IndexedNote[] = [];

    const visit = (node: ContentNode): void => {
      const type = node.type;
      if (type === 'footnote' || type === 'cite') {
        const id = attr(node, 'id');
        if (!id) return;
        if (type === 'footnote') {
          const number = ++counter;
          numbers[id] = number;
          const text = attr(node, 'text');
          notes.push({ id, kind: 'footnote', number, text: text ? [{ text }] : [] });
          previous = { kind: 'footnote' };
          return;
        }
        const sourceId = attr(node, 'sourceId');
        const locator = attr(node, 'locator').trim();
        const source = sources.get(sourceId);
        if (!source) {
          broken.add(id);
          if (noteStyle) {
            const number = ++counter;
            numbers[id] = number;
            notes.push({ id, kind: 'cite', number, text: deleted, sourceId, locator });
          } else inline[id] = deleted;
          return;
        }
        cited.add(sourceId);
        citeCount[sourceId] = (citeCount[sourceId] ?? 0) + 1;
        if (!noteStyle) {
          inline[id] = remembered(source, `${style.id}\u0000inline\u0000${labelLang}\u0000${locator}`, () =>
            citationInline(source, locator, style.id, labelLang),
          );
          return;
        }
        let mode: NoteMode = seen.has(sourceId) ? 'short' : 'full';
        const before = previous as Previous;
        if (before?.kind === 'cite' && before.sourceId === sourceId) mode = !locator || locator === before.locator ? 'ibidem' : 'ivi';
        seen.add(sourceId);
        const number = ++counter;
        numbers[id] = number;
        notes.push({
          id,
          kind: 'cite',
          number,
          text: remembered(source, `${style.id}\u0000${mode}\u0000${labelLang}\u0000${locator}`, () =>
            citationNote(source, locator, style.id, mode, labelLang),
          ),
          sourceId,
          locator,
          mode,
        });
        previous = { kind: 'cite', sourceId, locator };
        return;
      }
      const children = node.content;
      if (children) for (const child of children) visit(child);
    };

    for (const block of blocksIn(chapter, lang, primary)) visit(block);
    if (notes.length) byChapter[chapter.id] = notes;
  }
  return { numbers, byChapter, inline, cited, citeCount, noteStyle, style: style.id, lang: labelLang, broken };
}
