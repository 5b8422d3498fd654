// The thesis store: the open thesis, where it is stored, and what is derived from it. Every
// change of the thesis goes through `change`, which refuses ordinary changes on a frozen
// thesis, stamps `updatedAt`, sets the dirty flag and recomputes the outline and the notes
// index. The window's own state (panels, dialogs, focus) lives in windowStore.ts.

import { create } from 'zustand';
import { buildNotesIndex } from '../citations/notesindex';
import { contentWords, thesisWords } from '../model/content';
import { emptyDoc } from '../model/defaults';
import { newId } from '../model/ids';
import { cleanSecondary, promoteLanguage as promote } from '../model/languages';
import { emptyNotesIndex } from '../model/notesindex';
import { computeOutline, emptyOutline } from '../model/outline';
import { renumberChapterTitles } from '../model/renumber';
import { mergeSources } from '../model/sources';
import { recordActive, recordLanguage, recordWordChange, type Activity } from '../model/stats';
import { normalizeThesis } from '../model/thesis';
import { t } from '../text/i18n';
import { notify } from './notices';
import type {
  Attachment,
  BlockTranslation,
  Chapter,
  ContentNode,
  FieldTranslation,
  Freeze,
  ImageRecord,
  Layout,
  Meta,
  Note,
  NotesIndex,
  Outline,
  Resource,
  ReviewEvent,
  Source,
  Survey,
  Thesis,
  Transcript,
  TranslationSettings,
} from '../model/types';

/** Status of a running translation into one language (owned by the translation feature). */
export type TranslationStatus = Record<string, unknown>;

/**
 * The open protection state of a protected thesis. Its shape belongs to the protection
 * module; the store only holds it.
 */
export type ProtectionState = object;

export interface ThesisState {
  project: Thesis | null;
  filePath: string | null;
  crypto: ProtectionState | null;
  dirty: boolean;
  lastSavedAt: number | null;
  currentChapterId: string | null;
  outline: Outline;
  notesIndex: NotesIndex;
  viewLang: string | null;
  translationStatus: Record<string, TranslationStatus>;
  /** Counts the theses loaded or closed, so that window state tied to one thesis can reset. */
  session: number;
}

export interface ThesisActions {
  load(thesis: Record<string, unknown> | Thesis, path: string | null): void;
  close(): void;
  setFilePath(path: string | null): void;
  setCrypto(state: ProtectionState | null): void;
  markSaved(): void;
  setReviewLog(list: ReviewEvent[]): void;

  updateMeta(patch: Partial<Meta>): void;
  updateLayout(patch: Partial<Layout>): void;

  selectChapter(id: string): void;
  addChapter(afterId?: string | null, chapter?: Chapter): string | null;
  addChapters(list: Chapter[]): void;
  removeChapter(id: string): void;
  updateChapter(id: string, patch: Partial<Chapter>): void;
  moveChapter(from: number, to: number): void;

  addNote(text: string): Note | null;
  updateNote(id: string, patch: Partial<Note>): void;
  removeNote(id: string): void;
  addResource(fields: Partial<Resource>): Resource | null;
  updateResource(id: string, patch: Partial<Resource>): void;
  removeResource(id: string): void;
  addImage(fields: Partial<ImageRecord>): ImageRecord | null;
  updateImage(id: string, patch: Partial<ImageRecord>): void;
  removeImage(id: string): void;
  addAttachment(fields: Partial<Attachment>): Attachment | null;
  addSource(fields: Partial<Source>): Source | null;
  addSources(list: Array<Partial<Source>>): number;
  updateSource(id: string, patch: Partial<Source>): void;
  removeSource(id: string): void;
  addSurvey(survey: Survey): void;
  updateSurvey(id: string, patch: Partial<Survey> | ((old: Survey) => Survey), force?: 'force'): void;
  removeSurvey(id: string): void;
  addTranscript(transcript: Transcript): void;
  updateTranscript(id: string, patch: Partial<Transcript>): void;
  removeTranscript(id: string): void;

  recordActiveTime(seconds: number): void;
  recordLangActivity(lang: string, add: Activity, dailyTotal?: number): void;
  recordExport(format: string, final: boolean): void;

  freeze(record: Freeze): void;
  unfreeze(): void;

  setLanguages(primary: string, secondary: string[]): void;
  promoteLanguage(lang: string): void;
  updateTranslationSettings(patch: Partial<TranslationSettings>): void;
  setViewLang(lang: string | null): void;
  setBlockTranslations(chapterId: string, lang: string, blocks: Record<string, BlockTranslation | null>): void;
  setTitleTranslation(chapterId: string, lang: string, title: string, titleHash: string, manual: boolean): void;
  setFieldTranslation(lang: string, field: string, entry: FieldTranslation): void;
  setTranslationStatus(lang: string, status: TranslationStatus | null): void;
}

export type ThesisStore = ThesisState & ThesisActions;

/** Warning shown when an ordinary change is tried on a frozen thesis. */
export const frozenWarning = 'La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.';
const frozenWarningInterval = 4000;

const closedState: Omit<ThesisState, 'session'> = {
  project: null,
  filePath: null,
  crypto: null,
  dirty: false,
  lastSavedAt: null,
  currentChapterId: null,
  outline: emptyOutline,
  notesIndex: emptyNotesIndex,
  viewLang: null,
  translationStatus: {},
};

export const initialThesisState: ThesisState = { ...closedState, session: 0 };

interface ChangeOptions {
  /** Also applies to a frozen thesis. */
  force?: boolean;
  /** Leaves the outline and the notes index as they are. */
  noRecompute?: boolean;
  /** On a frozen thesis, does nothing and says nothing. */
  quietWhenFrozen?: boolean;
}

/** True when two theses hold the very same field values (an update that changed nothing). */
function sameFields(a: Thesis, b: Thesis): boolean {
  if (a === b) return true;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => a[key] === b[key]);
}

/**
 * True when a chapter patch would store what the chapter already holds. Content counts as
 * the same when it keeps every top-level block object: the editor hands back the stored
 * blocks it did not touch, so a store without an edit leaves the thesis clean.
 */
function changesNothing(chapter: Chapter, patch: Partial<Chapter>): boolean {
  return (Object.keys(patch) as Array<keyof Chapter>).every((key) =>
    key === 'content' && patch.content ? sameBlocks(chapter.content, patch.content) : patch[key] === chapter[key],
  );
}

function sameBlocks(a: ContentNode, b: ContentNode): boolean {
  if (a === b) return true;
  if (a.type !== b.type || a.attrs !== b.attrs) return false;
  const left = a.content ?? [];
  const right = b.content ?? [];
  return left.length === right.length && left.every((block, i) => block === right[i]);
}

const replaceById = <T extends { id: string }>(list: T[], id: string, update: (item: T) => T): T[] => {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = update(list[index]);
  return next;
};

const removeById = <T extends { id: string }>(list: T[], id: string): T[] => {
  const next = list.filter((item) => item.id !== id);
  return next.length === list.length ? list : next;
};

export const useThesis = create<ThesisStore>()((set, get) => {
  let lastFrozenWarning = -Infinity;

  function warnFrozen(): void {
    const now = Date.now();
    if (now - lastFrozenWarning < frozenWarningInterval) return;
    lastFrozenWarning = now;
    notify(t(frozenWarning), 'warn');
  }

  function derived(project: Thesis, viewLang: string | null): Pick<ThesisState, 'outline' | 'notesIndex'> {
    return { outline: computeOutline(project), notesIndex: buildNotesIndex(project, viewLang) };
  }

  /** Applies a thesis change under the change rule; answers whether it was applied. */
  function change(update: (thesis: Thesis) => Thesis, options: ChangeOptions = {}): boolean {
    const { project, viewLang } = get();
    if (!project) return false;
    if (project.frozen && !options.force) {
      if (!options.quietWhenFrozen) warnFrozen();
      return false;
    }
    const updated = update(project);
    if (sameFields(updated, project)) return false;
    const next = { ...updated, updatedAt: Date.now() };
    set({ project: next, dirty: true, ...(options.noRecompute ? {} : derived(next, viewLang)) });
    return true;
  }

  function withChapters(thesis: Thesis, chapters: Chapter[]): Thesis {
    return { ...thesis, chapters: renumberChapterTitles(thesis.chapters, chapters, thesis.meta.languages.primary) };
  }

  return {
    ...initialThesisState,

    load(stored, path) {
      const project = normalizeThesis(stored as Record<string, unknown>);
      set({
        ...closedState,
        session: get().session + 1,
        project,
        filePath: path,
        lastSavedAt: path ? Date.now() : null,
        currentChapterId: project.chapters[0]?.id ?? null,
        ...derived(project, null),
      });
    },
    close() {
      set({ ...closedState, session: get().session + 1 });
    },
    setFilePath(path) {
      set({ filePath: path });
    },
    setCrypto(state) {
      set({ crypto: state });
    },
    markSaved() {
      set({ dirty: false, lastSavedAt: Date.now() });
    },
    setReviewLog(list) {
      // The review log records what happened to the thesis, so it is kept also when frozen.
      change((thesis) => ({ ...thesis, reviewLog: list }), { force: true, noRecompute: true });
    },

    updateMeta(patch) {
      const recompute = 'citationStyle' in patch || 'notesRestart' in patch || 'bibliographyMode' in patch;
      change((thesis) => ({ ...thesis, meta: { ...thesis.meta, ...patch } }), { noRecompute: !recompute });
    },
    updateLayout(patch) {
      change((thesis) => ({ ...thesis, layout: { ...thesis.layout, ...patch } }), { noRecompute: true });
    },

    selectChapter(id) {
      if (get().project?.chapters.some((chapter) => chapter.id === id)) set({ currentChapterId: id });
    },
    addChapter(afterId, chapter) {
      const fresh: Chapter = chapter ?? { id: newId(), title: 'Nuovo capitolo', numbered: true, content: emptyDoc() };
      const applied = change((thesis) => {
        const chapters = thesis.chapters.slice();
        const index = afterId ? chapters.findIndex((item) => item.id === afterId) : -1;
        chapters.splice(index >= 0 ? index + 1 : chapters.length, 0, fresh);
        return withChapters(thesis, chapters);
      });
      if (!applied) return get().currentChapterId;
      set({ currentChapterId: fresh.id });
      return fresh.id;
    },
    addChapters(list) {
      if (list.length === 0) return;
      if (change((thesis) => withChapters(thesis, [...thesis.chapters, ...list]))) set({ currentChapterId: list[0].id });
    },
    removeChapter(id) {
      const { project, currentChapterId } = get();
      if (!project) return;
      const index = project.chapters.findIndex((chapter) => chapter.id === id);
      if (project.frozen) {
        warnFrozen();
        return;
      }
      if (index < 0 || project.chapters.length <= 1) return;
      const applied = change((thesis) =>
        withChapters(
          thesis,
          thesis.chapters.filter((chapter) => chapter.id !== id),
        ),
      );
      if (applied && currentChapterId === id) {
        const chapters = get().project!.chapters;
        set({ currentChapterId: chapters[Math.max(0, index - 1)].id });
      }
    },
    updateChapter(id, patch) {
      change((thesis) => {
        const index = thesis.chapters.findIndex((chapter) => chapter.id === id);
        if (index < 0) return thesis;
        const old = thesis.chapters[index];
        if (changesNothing(old, patch)) return thesis;
        const chapters = thesis.chapters.slice();
        chapters[index] = { ...old, ...patch };
        let next: Thesis = 'numbered' in patch ? withChapters(thesis, chapters) : { ...thesis, chapters };
        if ('content' in patch && patch.content) {
          const delta = contentWords(patch.content) - contentWords(old.content);
          if (delta !== 0) next = { ...next, stats: recordWordChange(next.stats, delta, thesisWords(next), new Date()) };
        }
        return next;
      });
    },
    moveChapter(from, to) {
      change((thesis) => {
        const count = thesis.chapters.length;
        if (from === to || from < 0 || from >= count || to < 0 || to >= count) return thesis;
        const chapters = thesis.chapters.slice();
        const [moved] = chapters.splice(from, 1);
        chapters.splice(to, 0, moved);
        return withChapters(thesis, chapters);
      });
    },

    addNote(text) {
      const note: Note = { id: newId(), text, createdAt: Date.now(), used: false };
      return change((thesis) => ({ ...thesis, notes: [note, ...thesis.notes] }), { noRecompute: true }) ? note : null;
    },
    updateNote(id, patch) {
      change((thesis) => ({ ...thesis, notes: replaceById(thesis.notes, id, (note) => ({ ...note, ...patch, id })) }), {
        noRecompute: true,
      });
    },
    removeNote(id) {
      change((thesis) => ({ ...thesis, notes: removeById(thesis.notes, id) }), { noRecompute: true });
    },
    addResource(fields) {
      const resource: Resource = { url: '', title: '', note: '', ...fields, id: newId() };
      return change((thesis) => ({ ...thesis, resources: [resource, ...thesis.resources] }), { noRecompute: true }) ? resource : null;
    },
    updateResource(id, patch) {
      change((thesis) => ({ ...thesis, resources: replaceById(thesis.resources, id, (item) => ({ ...item, ...patch, id })) }), {
        noRecompute: true,
      });
    },
    removeResource(id) {
      change((thesis) => ({ ...thesis, resources: removeById(thesis.resources, id) }), { noRecompute: true });
    },
    addImage(fields) {
      const image = { ...fields, id: newId(), addedAt: Date.now() } as ImageRecord;
      return change((thesis) => ({ ...thesis, images: [image, ...thesis.images] }), { noRecompute: true }) ? image : null;
    },
    updateImage(id, patch) {
      change((thesis) => ({ ...thesis, images: replaceById(thesis.images, id, (item) => ({ ...item, ...patch, id })) }), {
        noRecompute: true,
      });
    },
    removeImage(id) {
      change((thesis) => ({ ...thesis, images: removeById(thesis.images, id) }), { noRecompute: true });
    },
    addAttachment(fields) {
      const attachment = { ...fields, id: newId(), addedAt: Date.now() } as Attachment;
      return change((thesis) => ({ ...thesis, attachments: [...thesis.attachments, attachment] }), { noRecompute: true })
        ? attachment
        : null;
    },
    addSource(fields) {
      const source: Source = { ...fields, id: newId(), createdAt: Date.now() };
      return change((thesis) => ({ ...thesis, sources: [source, ...thesis.sources] })) ? source : null;
    },
    addSources(list) {
      let added = 0;
      change((thesis) => {
        const merged = mergeSources(thesis.sources, list, Date.now());
        added = merged.added;
        return added ? { ...thesis, sources: merged.sources } : thesis;
      });
      return added;
    },
    updateSource(id, patch) {
      change((thesis) => ({ ...thesis, sources: replaceById(thesis.sources, id, (item) => ({ ...item, ...patch, id })) }));
    },
    removeSource(id) {
      change((thesis) => ({ ...thesis, sources: removeById(thesis.sources, id) }));
    },
    addSurvey(survey) {
      change((thesis) => ({ ...thesis, surveys: [...thesis.surveys, survey] }), { noRecompute: true });
    },
    updateSurvey(id, patch, force) {
      change(
        (thesis) => ({
          ...thesis,
          surveys: replaceById(thesis.surveys, id, (old) => ({
            ...(typeof patch === 'function' ? patch(old) : { ...old, ...patch }),
            id,
            updatedAt: Date.now(),
          })),
        }),
        { noRecompute: true, force: force === 'force' },
      );
    },
    removeSurvey(id) {
      change((thesis) => ({ ...thesis, surveys: removeById(thesis.surveys, id) }), { noRecompute: true });
    },
    addTranscript(transcript) {
      change((thesis) => ({ ...thesis, transcripts: [...thesis.transcripts, transcript] }), { noRecompute: true, force: true });
    },
    updateTranscript(id, patch) {
      const touchesExport = 'appendix' in patch || 'publicUrl' in patch;
      change((thesis) => ({ ...thesis, transcripts: replaceById(thesis.transcripts, id, (item) => ({ ...item, ...patch, id })) }), {
        noRecompute: true,
        force: !touchesExport,
      });
    },
    removeTranscript(id) {
      change((thesis) => ({ ...thesis, transcripts: removeById(thesis.transcripts, id) }), { noRecompute: true, force: true });
    },

    recordActiveTime(seconds) {
      if (!(seconds > 0)) return;
      change((thesis) => ({ ...thesis, stats: recordActive(thesis.stats, seconds, () => thesisWords(thesis), new Date()) }), {
        noRecompute: true,
        quietWhenFrozen: true,
      });
    },
    recordLangActivity(lang, add, dailyTotal) {
      change((thesis) => ({ ...thesis, stats: recordLanguage(thesis.stats, lang, add, dailyTotal, new Date()) }), {
        noRecompute: true,
        quietWhenFrozen: true,
      });
    },
    recordExport(format, final) {
      const at = Date.now();
      change(
        (thesis) => ({
          ...thesis,
          stats: { ...thesis.stats, exports: [...thesis.stats.exports, { at, format, final }], ...(final ? { finalAt: at } : {}) },
        }),
        { noRecompute: true, force: true },
      );
    },

    freeze(record) {
      change(
        (thesis) => ({
          ...thesis,
          frozen: record,
          stats: {
            ...thesis.stats,
            finalAt: record.at,
            exports: [...thesis.stats.exports, { at: record.at, format: 'tipografia', final: true }],
            freezeLog: [...thesis.stats.freezeLog, { action: 'freeze', at: record.at }],
          },
        }),
        { noRecompute: true },
      );
    },
    unfreeze() {
      change(
        (thesis) =>
          thesis.frozen
            ? {
                ...thesis,
                frozen: null,
                stats: { ...thesis.stats, freezeLog: [...thesis.stats.freezeLog, { action: 'unfreeze', at: Date.now() }] },
              }
            : thesis,
        { noRecompute: true, force: true },
      );
    },

    // The outline's labels are in the primary language and promoting rewrites every
    // chapter, so these two recompute.
    setLanguages(primary, secondary) {
      change((thesis) => ({ ...thesis, meta: { ...thesis.meta, languages: { primary, secondary: cleanSecondary(primary, secondary) } } }));
    },
    promoteLanguage(lang) {
      change((thesis) => promote(thesis, lang, Date.now()));
    },
    updateTranslationSettings(patch) {
      change((thesis) => ({ ...thesis, meta: { ...thesis.meta, translation: { ...thesis.meta.translation, ...patch } } }), {
        noRecompute: true,
      });
    },
    setViewLang(lang) {
      const { project } = get();
      set({ viewLang: lang, ...(project ? { notesIndex: buildNotesIndex(project, lang) } : {}) });
    },
    setBlockTranslations(chapterId, lang, blocks) {
      change(
        (thesis) => ({
          ...thesis,
          chapters: replaceById(thesis.chapters, chapterId, (chapter) => {
            const translation = chapter.translations?.[lang] ?? {};
            const merged = { ...translation.blocks };
            for (const [blockId, entry] of Object.entries(blocks)) {
              if (entry === null) delete merged[blockId];
              else merged[blockId] = entry;
            }
            return { ...chapter, translations: { ...chapter.translations, [lang]: { ...translation, blocks: merged } } };
          }),
        }),
        { noRecompute: true },
      );
    },
    setTitleTranslation(chapterId, lang, title, titleHash, manual) {
      change(
        (thesis) => ({
          ...thesis,
          chapters: replaceById(thesis.chapters, chapterId, (chapter) => ({
            ...chapter,
            translations: { ...chapter.translations, [lang]: { ...chapter.translations?.[lang], title, titleHash, titleManual: manual } },
          })),
        }),
        { noRecompute: true },
      );
    },
    setFieldTranslation(lang, field, entry) {
      change(
        (thesis) => ({
          ...thesis,
          metaTranslations: { ...thesis.metaTranslations, [lang]: { ...thesis.metaTranslations[lang], [field]: entry } },
        }),
        { noRecompute: true },
      );
    },
    setTranslationStatus(lang, status) {
      const next = { ...get().translationStatus };
      if (status === null) delete next[lang];
      else next[lang] = status;
      set({ translationStatus: next });
    },
  };
});

/** The open thesis, or null. */
export const selectThesis = (state: ThesisState): Thesis | null => state.project;

/** The chapter being edited: the current one, else the first, else none. */
export const selectCurrentChapter = (state: ThesisState): Chapter | null => {
  const chapters = state.project?.chapters;
  if (!chapters || chapters.length === 0) return null;
  return chapters.find((chapter) => chapter.id === state.currentChapterId) ?? chapters[0];
};

/** Reads the project store without subscribing. */
export const thesisState = (): ThesisStore => useThesis.getState();
