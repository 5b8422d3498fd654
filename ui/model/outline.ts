import { plainText, walk } from './content';
import { chapterLabel, docLabel } from './labels';
import type { Chapter, Outline, OutlineEntry, Thesis } from './types';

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

function addChapterTargets(chapter: Chapter, number: string, lang: string, list: OutlineEntry[]): void {
  const prefix = number ? `${number}.` : '';
  let section = 0;
  let subsection = 0;
  let figure = 0;
  walk(chapter.content, (node) => {
    if (node.type === 'heading') {
      const level = headingLevel(node.attrs);
      let sectionNumber = '';
      if (level === 2) {
        section++;
        subsection = 0;
        sectionNumber = `${prefix}${section}`;
      } else if (level === 3) {
        subsection++;
        sectionNumber = `${prefix}${section}.${subsection}`;
      }
      const id = idOf(node.attrs);
      if (!id) return;
      const title = plainText(node);
      list.push({
        id,
        kind: 'section',
        chapterId: chapter.id,
        number: sectionNumber,
        title,
        label: sectionNumber ? `§ ${sectionNumber}` : quoted(title),
        level: level === 3 ? 3 : 2,
      });
    } else if (node.type === 'figure' && !node.attrs?.plain) {
      figure++;
      const id = idOf(node.attrs);
      if (!id) return;
      const figureNumber = `${prefix}${figure}`;
      const caption = typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
      list.push({
        id,
        kind: 'figure',
        chapterId: chapter.id,
        number: figureNumber,
        title: caption || 'Figura',
        label: `${docLabel('fig', lang)} ${figureNumber}`,
        level: 4,
      });
    } else if (node.type === 'anchor') {
      const id = idOf(node.attrs);
      if (!id) return;
      const label = typeof node.attrs?.label === 'string' && node.attrs.label !== '' ? node.attrs.label : 'Segnalibro';
      list.push({ id, kind: 'anchor', chapterId: chapter.id, number: '', title: label, label: quoted(label), level: 4 });
    }
  });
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
