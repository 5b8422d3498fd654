import { plainText, walk } from './content';
import { chapterLabel, docLabel } from './labels';
import type { Chapter, ContentNode, Outline, OutlineEntry, Thesis } from './types';

/** The outline with nothing in it (no thesis open). */
export const emptyOutline: Outline = Object.freeze({
  chapterNumber: Object.freeze({}) as Record<string, string>,
  targets: Object.freeze({}) as Record<string, OutlineEntry>,
  list: Object.freeze([]) as unknown as OutlineEntry[],
});

const quoted = (text: string) => `«${text}»`;

function headingLevel(attrs: Record<string, unknown> | undefined): number {
  const level = attrs?.level;
  return level === undefined || level === null ? 2 : Number(level);
}

function idOf(attrs: Record<string, unknown> | undefined): string | null {
  const id = attrs?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

/** A target of one chapter's content, numbered relative to its chapter. */
interface LocalTarget {
  id: string;
  kind: 'section' | 'figure' | 'anchor';
  /** Number without the chapter prefix ("2", "2.1"), or "" when unnumbered. */
  local: string;
  title: string;
  level: 2 | 3 | 4;
}

// Contents are never changed in place: after an edit only the edited chapter is walked again.
const localTargetCache = new WeakMap<ContentNode, LocalTarget[]>();

function localTargets(content: ContentNode): LocalTarget[] {
  const cached = localTargetCache.get(content);
  if (cached) return cached;
  const found: LocalTarget[] = [];
  let section = 0;
  let subsection = 0;
  let figure = 0;
  walk(content, (node) => {
    if (node.type === 'heading') {
      const level = headingLevel(node.attrs);
      let local = '';
      if (level === 2) {
        section++;
        subsection = 0;
        local = `${section}`;
      } else if (level === 3) {
        subsection++;
        local = `${section}.${subsection}`;
      }
      const id = idOf(node.attrs);
      if (id) found.push({ id, kind: 'section', local, title: plainText(node), level: level === 3 ? 3 : 2 });
    } else if (node.type === 'figure' && !node.attrs?.plain) {
      figure++;
      const id = idOf(node.attrs);
      const caption = typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
      if (id) found.push({ id, kind: 'figure', local: `${figure}`, title: caption || 'Figura', level: 4 });
    } else if (node.type === 'anchor') {
      const id = idOf(node.attrs);
      const label = typeof node.attrs?.label === 'string' && node.attrs.label !== '' ? node.attrs.label : 'Segnalibro';
      if (id) found.push({ id, kind: 'anchor', local: '', title: label, level: 4 });
    }
  });
  localTargetCache.set(content, found);
  return found;
}

function addChapterTargets(chapter: Chapter, number: string, lang: string, list: OutlineEntry[]): void {
  const prefix = number ? `${number}.` : '';
  for (const target of localTargets(chapter.content)) {
    const targetNumber = target.local ? `${prefix}${target.local}` : '';
    let label: string;
    if (target.kind === 'figure') label = `${docLabel('fig', lang)} ${targetNumber}`;
    else if (target.kind === 'section' && targetNumber) label = `§ ${targetNumber}`;
    else label = quoted(target.title);
    list.push({
      id: target.id,
      kind: target.kind,
      chapterId: chapter.id,
      number: targetNumber,
      title: target.title,
      label,
      level: target.level,
    });
  }
}

/**
 * Numbers and labels of every target of the thesis: chapters, sections of levels 2 and 3,
 * figures and anchors, in document order. Labels use the printed words of `lang`
 * (the primary language when not given).
 */
export function computeOutline(thesis: Thesis, lang?: string | null): Outline {
  const labelLang = lang || thesis.meta?.languages?.primary || 'it';
  const chapterNumber: Record<string, string> = {};
  const list: OutlineEntry[] = [];
  let counter = 0;
  for (const chapter of thesis.chapters) {
    const numbered = chapter.numbered !== false;
    const number = numbered ? String(++counter) : '';
    chapterNumber[chapter.id] = number;
    list.push({
      id: chapter.id,
      kind: 'chapter',
      chapterId: chapter.id,
      number,
      title: chapter.title,
      label: numbered ? chapterLabel(number, labelLang) : quoted(chapter.title),
      level: 1,
    });
    addChapterTargets(chapter, number, labelLang, list);
  }
  const targets: Record<string, OutlineEntry> = {};
  for (const entry of list) if (!(entry.id in targets)) targets[entry.id] = entry;
  return { chapterNumber, targets, list };
}
