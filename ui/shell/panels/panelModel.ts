// Pure helpers of the notes, resources and internal-links panels.
import type { CrossReference } from '../../model/content';
import type { Outline, OutlineEntry, Resource, Thesis } from '../../model/types';

/** Adds "https://" when the address has no scheme ("letters://"). */
export function normaliseAddress(address: string): string {
  const trimmed = address.trim();
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/** The given title, else the host name without "www.", else the address itself. */
export function resourceTitle(title: string, url: string): string {
  const given = title.trim();
  if (given) return given;
  try {
    const host = new URL(url).hostname;
    return host ? host.replace(/^www\./i, '') : url;
  } catch {
    return url;
  }
}

export function filterResources(resources: readonly Resource[], query: string): Resource[] {
  const needle = query.trim().toLocaleLowerCase();
  if (!needle) return [...resources];
  return resources.filter((r) => `${r.title}\n${r.url}\n${r.note}`.toLocaleLowerCase().includes(needle));
}

/** A note's text as paragraphs: one per non-empty line, trimmed. */
export function noteParagraphs(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

export interface OutgoingLink {
  target: string;
  entry: OutlineEntry | null;
  context: string;
}

export interface IncomingLink {
  fromChapterId: string;
  fromLabel: string;
  entry: OutlineEntry;
  context: string;
}

export interface ChapterLinks {
  outgoing: OutgoingLink[];
  incoming: IncomingLink[];
  targets: OutlineEntry[];
  brokenInThesis: number;
}

/** Cross-references going out of and into one chapter, and its own targets. */
export function chapterLinks(thesis: Thesis, outline: Outline, references: readonly CrossReference[], chapterId: string): ChapterLinks {
  const chapterName = (id: string) => {
    const chapter = thesis.chapters.find((c) => c.id === id);
    const number = outline.chapterNumber[id];
    const title = chapter?.title ?? '';
    return chapter && chapter.numbered !== false && number ? `${number}. ${title}` : title;
  };
  const outgoing = references
    .filter((r) => r.chapterId === chapterId)
    .map((r) => ({ target: r.target, entry: outline.targets[r.target] ?? null, context: r.context }));
  const incoming = references
    .filter((r) => r.chapterId !== chapterId && outline.targets[r.target]?.chapterId === chapterId)
    .map((r) => ({
      fromChapterId: r.chapterId,
      fromLabel: chapterName(r.chapterId),
      entry: outline.targets[r.target],
      context: r.context,
    }));
  const targets = outline.list.filter((e) => e.chapterId === chapterId && e.kind !== 'chapter');
  const brokenInThesis = references.filter((r) => !outline.targets[r.target]).length;
  return { outgoing, incoming, targets, brokenInThesis };
}
