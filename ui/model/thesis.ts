// Creating and normalising theses.

import { defaultLanguages, defaultLayout, defaultMeta, defaultTranslationSettings, emptyDoc, emptyStats } from './defaults';
import { newId } from './ids';
import { docLabel } from './labels';
import { withoutUnsafeLinks } from './links';
import type { Chapter, ChapterTranslation, ContentNode, Meta, Thesis } from './types';

/** Schema version written into every thesis. */
export const thesisVersion = 1;

/**
 * A new thesis: the meta defaults overlaid by the bibliography title of the primary
 * language and then by `given`; three chapters named in that language, the first and
 * last unnumbered.
 */
export function newThesis(given: Partial<Meta> = {}, now: Date = new Date()): Thesis {
  const lang = given.languages?.primary || 'it';
  const defaults = defaultMeta(now);
  const meta: Meta = {
    ...defaults,
    bibliographyTitle: docLabel('bibliography', lang),
    ...given,
    languages: { ...defaultLanguages(), ...given.languages, primary: lang },
    translation: { ...defaultTranslationSettings(), ...given.translation },
  };
  const chapter = (key: 'introduction' | 'firstChapter' | 'conclusions', numbered: boolean): Chapter => ({
    id: newId(),
    title: docLabel(key, lang),
    numbered,
    content: emptyDoc(),
  });
  const time = now.getTime();
  return {
    version: thesisVersion,
    id: newId(),
    meta,
    layout: defaultLayout(),
    chapters: [chapter('introduction', false), chapter('firstChapter', true), chapter('conclusions', false)],
    notes: [],
    resources: [],
    images: [],
    attachments: [],
    sources: [],
    surveys: [],
    transcripts: [],
    stats: emptyStats(),
    frozen: null,
    metaTranslations: {},
    createdAt: time,
    updatedAt: time,
    // `reviewLog` is absent until the thesis is loaded into the store, which normalises it.
  } as unknown as Thesis;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

const arrayOr = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** Block translations without unsafe link marks; the same object when there are none. */
function translationsWithSafeLinks(translations: Record<string, ChapterTranslation>): Record<string, ChapterTranslation> {
  let changed = false;
  const result: Record<string, ChapterTranslation> = {};
  for (const [lang, translation] of Object.entries(translations)) {
    result[lang] = translation;
    if (!isObject(translation) || !isObject(translation.blocks)) continue;
    let blocksChanged = false;
    const blocks: Record<string, unknown> = {};
    for (const [id, block] of Object.entries(translation.blocks)) {
      blocks[id] = block;
      if (!isObject(block) || !Array.isArray(block.nodes)) continue;
      const nodes = (block.nodes as unknown[]).map((node) => (isObject(node) ? withoutUnsafeLinks(node as unknown as ContentNode) : node));
      if (nodes.some((node, i) => node !== (block.nodes as unknown[])[i])) {
        blocks[id] = { ...block, nodes };
        blocksChanged = true;
      }
    }
    if (blocksChanged) {
      result[lang] = { ...translation, blocks } as ChapterTranslation;
      changed = true;
    }
  }
  return changed ? result : translations;
}

/**
 * Brings a stored thesis to the current shape: missing keys take their defaults, unknown
 * keys are kept; link marks whose address is not allowed (model/links) are dropped. Returns a new object; the input is not changed.
 */
export function normalizeThesis(stored: Record<string, unknown>, now: Date = new Date()): Thesis {
  const storedMeta = isObject(stored.meta) ? stored.meta : {};
  const defaults = defaultMeta(now);
  const meta = {
    ...defaults,
    ...storedMeta,
    languages: { ...defaults.languages, ...(isObject(storedMeta.languages) ? storedMeta.languages : {}) },
    translation: { ...defaults.translation, ...(isObject(storedMeta.translation) ? storedMeta.translation : {}) },
  } as Meta;
  if (!Array.isArray(meta.languages.secondary)) meta.languages.secondary = [];
  const layout = { ...defaultLayout(), ...(isObject(stored.layout) ? stored.layout : {}) };
  const stats = { ...emptyStats(), ...(isObject(stored.stats) ? stored.stats : {}) };
  const chapters = arrayOr<unknown>(stored.chapters)
    .filter(isObject)
    .map((raw) => {
      const chapter = { ...raw } as Chapter;
      if (chapter.numbered === undefined) chapter.numbered = true;
      if (!isObject(chapter.content)) chapter.content = emptyDoc();
      else if (!Array.isArray(chapter.content.content)) chapter.content = { ...chapter.content, type: 'doc', content: [] };
      // Links whose address the editor would refuse (javascript:, data:, …) lose their mark.
      else chapter.content = withoutUnsafeLinks(chapter.content);
      if (isObject(chapter.translations)) chapter.translations = translationsWithSafeLinks(chapter.translations);
      if (typeof chapter.title !== 'string') chapter.title = chapter.title == null ? '' : String(chapter.title);
      if (typeof chapter.id !== 'string' || chapter.id === '') chapter.id = newId();
      return chapter;
    });
  const time = now.getTime();
  return {
    ...stored,
    version: typeof stored.version === 'number' ? stored.version : thesisVersion,
    id: typeof stored.id === 'string' && stored.id !== '' ? stored.id : newId(),
    meta,
    layout,
    chapters,
    notes: arrayOr(stored.notes),
    resources: arrayOr(stored.resources),
    images: arrayOr(stored.images),
    attachments: arrayOr(stored.attachments),
    sources: arrayOr(stored.sources),
    surveys: arrayOr(stored.surveys),
    transcripts: arrayOr(stored.transcripts),
    stats,
    frozen: isObject(stored.frozen) ? stored.frozen : null,
    reviewLog: arrayOr(stored.reviewLog),
    metaTranslations: isObject(stored.metaTranslations) ? stored.metaTranslations : {},
    createdAt: typeof stored.createdAt === 'number' ? stored.createdAt : time,
    updatedAt: typeof stored.updatedAt === 'number' ? stored.updatedAt : time,
  } as Thesis;
}
