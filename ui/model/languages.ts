// The languages of a thesis: the primary (reference) language and up to nine translations.

import { newId } from './ids';
import type { BlockTranslation, Chapter, ChapterTranslation, ContentNode, FieldTranslation, Thesis } from './types';

/** Most secondary languages a thesis can have. */
export const maxSecondaryLanguages = 9;

/** Secondary languages that are non-empty, differ from the primary, without repeats, at most 9. */
export function cleanSecondary(primary: string, secondary: readonly string[]): string[] {
  const kept: string[] = [];
  for (const raw of secondary) {
    const lang = typeof raw === 'string' ? raw.trim() : '';
    if (!lang || lang === primary || kept.includes(lang)) continue;
    kept.push(lang);
    if (kept.length === maxSecondaryLanguages) break;
  }
  return kept;
}

/** 32-bit FNV-1a over the UTF-16 code units, in base 36. */
export function textHash(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(36);
}

const ignoredAttrs = new Set(['src', 'pending', 'outdated', 'id']);

function canonical(value: unknown, inAttrs: boolean): unknown {
  if (Array.isArray(value)) return value.map((item) => canonical(item, false));
  if (value === null || typeof value !== 'object') return value;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) {
    const item = (value as Record<string, unknown>)[key];
    if (inAttrs && (ignoredAttrs.has(key) || item === null)) continue;
    if (key === 'attrs' && item && typeof item === 'object') {
      const attrs = canonical(item, true) as Record<string, unknown>;
      if (Object.keys(attrs).length) out.attrs = attrs;
      continue;
    }
    out[key] = canonical(item, false);
  }
  return out;
}

/** Fingerprint of a block: ids, translated-view markers and null attributes left out. */
export function blockHash(node: ContentNode): string {
  return textHash(JSON.stringify(canonical(node, false)));
}

/** The thesis data fields that carry a translation per secondary language. */
export const translatedMetaFields = [
  'title',
  'subtitle',
  'thesisType',
  'degree',
  'department',
  'dedication',
  'acknowledgements',
  'bibliographyTitle',
] as const;

function withId(node: ContentNode, id: string): ContentNode {
  return { ...node, attrs: { ...node.attrs, id } };
}

function promoteChapter(chapter: Chapter, from: string, to: string, now: number): Chapter {
  const translations = chapter.translations ?? {};
  const target: ChapterTranslation = translations[to] ?? {};
  const targetBlocks = target.blocks ?? {};
  const content: ContentNode[] = [];
  const oldReference: Record<string, BlockTranslation> = {};
  for (const block of chapter.content.content) {
    const id = typeof block.attrs?.id === 'string' ? block.attrs.id : null;
    const translated = id ? targetBlocks[id] : undefined;
    if (!id || !translated || translated.nodes.length === 0) {
      content.push(block);
      continue;
    }
    const nodes = translated.nodes.map((node, i) => withId(node, i === 0 ? id : newId()));
    content.push(...nodes);
    oldReference[id] = { nodes: [block], hash: blockHash(nodes[0]), manual: true, engine: 'manuale', at: now };
    // Further blocks of one translation have no counterpart in the old text.
    for (const extra of nodes.slice(1)) {
      oldReference[extra.attrs!.id as string] = { nodes: [], hash: blockHash(extra), manual: true, engine: 'manuale', at: now };
    }
  }
  const byId = new Map(content.map((node) => [node.attrs?.id, node] as const));
  const title = typeof target.title === 'string' && target.title !== '' ? target.title : chapter.title;
  const next: Record<string, ChapterTranslation> = {};
  for (const [lang, translation] of Object.entries(translations)) {
    if (lang === to || !translation) continue;
    const blocks: Record<string, BlockTranslation> = {};
    for (const [id, entry] of Object.entries(translation.blocks ?? {})) {
      const source = byId.get(id);
      blocks[id] = entry.manual || !source ? entry : { ...entry, hash: blockHash(source) };
    }
    next[lang] = {
      ...translation,
      blocks,
      ...(translation.titleManual ? {} : { titleHash: textHash(title) }),
    };
  }
  next[from] = { title: chapter.title, titleHash: textHash(title), titleManual: true, blocks: oldReference };
  return { ...chapter, title, content: { ...chapter.content, content }, translations: next };
}

/**
 * Makes secondary language `lang` the reference: its text becomes the chapters' content,
 * the old reference text is kept as hand corrections of the old language (which becomes
 * the first secondary language), automatic translations into the other languages are kept
 * and re-hashed against the new text.
 */
export function promoteLanguage(thesis: Thesis, lang: string, now: number): Thesis {
  const from = thesis.meta.languages.primary;
  if (!lang || lang === from || !thesis.meta.languages.secondary.includes(lang)) return thesis;
  const meta = { ...thesis.meta };
  const fieldsTo = thesis.metaTranslations[lang] ?? {};
  const oldFields: Record<string, FieldTranslation> = {};
  for (const field of translatedMetaFields) {
    const current = typeof meta[field] === 'string' ? (meta[field] as string) : '';
    const translated = fieldsTo[field]?.text;
    if (typeof translated === 'string' && translated !== '') (meta as Record<string, unknown>)[field] = translated;
    if (current !== '') oldFields[field] = { text: current, hash: textHash(String(meta[field] ?? '')), manual: true };
  }
  const metaTranslations: Thesis['metaTranslations'] = {};
  for (const [other, fields] of Object.entries(thesis.metaTranslations)) {
    if (other === lang) continue;
    const rehashed: Record<string, FieldTranslation> = {};
    for (const [field, entry] of Object.entries(fields ?? {})) {
      rehashed[field] = entry.manual ? entry : { ...entry, hash: textHash(String(meta[field] ?? '')) };
    }
    metaTranslations[other] = rehashed;
  }
  metaTranslations[from] = oldFields;
  meta.languages = {
    primary: lang,
    secondary: cleanSecondary(lang, [from, ...thesis.meta.languages.secondary.filter((l) => l !== lang)]),
  };
  return {
    ...thesis,
    meta,
    metaTranslations,
    chapters: thesis.chapters.map((chapter) => promoteChapter(chapter, from, lang, now)),
  };
}
