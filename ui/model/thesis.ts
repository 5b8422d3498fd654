// Creating and normalising theses.

import { defaultLanguages, defaultLayout, defaultMeta, defaultTranslationSettings, emptyDoc, emptyStats } from './defaults';
import { newId } from './ids';
import { docLabel } from './labels';
import { thesisVersion } from './normalize';
import type { Chapter, Meta, Thesis } from './types';

export { thesisVersion };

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

export { normalizeThesis, normalizeThesisGradually } from './normalize';
