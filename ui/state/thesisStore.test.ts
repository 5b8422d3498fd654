import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runsToMarkdown } from '../citations/runs';
import { rode } from '../citations/testing/sources';
import { newThesis } from '../model/thesis';
import type { Chapter, ContentNode, DocNode } from '../model/types';
import { useNotices } from './notices';
import { frozenWarning, initialThesisState, selectCurrentChapter, useThesis } from './thesisStore';
import { initialWindowState, useWindow } from './windowStore';

const store = () => useThesis.getState();
const view = () => useWindow.getState();
const toast = () => useNotices.getState().toast;
const words = (text: string): DocNode => ({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] });
const chapter = (id: string, title: string, numbered = true): Chapter => ({ id, title, numbered, content: words('') });

function loadThesis(chapters?: Chapter[]) {
  const thesis = newThesis({ title: 'Tesi' });
  store().load(chapters ? { ...thesis, chapters } : thesis, '/tmp/tesi.velmar');
  return store().project!;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 2, 14, 9, 30));
  useThesis.setState(initialThesisState);
  useWindow.setState(initialWindowState);
  useNotices.setState({ toast: null });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('whole thesis', () => {
  it('load installs a clean normalised thesis with its outline', () => {
    const stored = {
      id: 'x',
      meta: { title: 'A' },
      chapters: [
        {
          id: 'c1',
          title: 'Uno',
          content: { type: 'doc', content: [{ type: 'heading', attrs: { id: 'h', level: 2 }, content: [{ type: 'text', text: 'S' }] }] },
        },
      ],
    };
    view().openDialog('settings');
    store().load(stored, null);
    const state = store();
    expect(state.project!.reviewLog).toEqual([]);
    expect(state.dirty).toBe(false);
    expect(state.lastSavedAt).toBeNull();
    expect(state.currentChapterId).toBe('c1');
    expect(view().dialog).toBeNull();
    expect(state.outline.targets.h.label).toBe('§ 1.1');
    store().load(stored, '/a.velmar');
    expect(store().lastSavedAt).toBe(Date.now());
  });

  it('every change stamps updatedAt, sets dirty and replaces the thesis object', () => {
    const before = loadThesis();
    vi.advanceTimersByTime(1000);
    store().updateMeta({ title: 'Nuovo' });
    const after = store().project!;
    expect(after).not.toBe(before);
    expect(after.meta.title).toBe('Nuovo');
    expect(before.meta.title).toBe('Tesi');
    expect(after.updatedAt).toBe(Date.now());
    expect(store().dirty).toBe(true);
    store().markSaved();
    expect(store().dirty).toBe(false);
  });

  it('actions without a thesis or with unknown ids change nothing', () => {
    store().updateMeta({ title: 'x' });
    expect(store().project).toBeNull();
    const before = loadThesis();
    store().updateChapter('missing', { title: 'x' });
    store().removeNote('missing');
    expect(store().project).toBe(before);
    expect(store().dirty).toBe(false);
  });
});

describe('chapters', () => {
  it('adds "Nuovo capitolo" after the given one, makes it current and renumbers later titles', () => {
    loadThesis([chapter('a', 'Capitolo 1'), chapter('b', 'Capitolo 2')]);
    const id = store().addChapter('a');
    const titles = store().project!.chapters.map((c) => c.title);
    expect(titles).toEqual(['Capitolo 1', 'Nuovo capitolo', 'Capitolo 3']);
    expect(store().currentChapterId).toBe(id);
  });

  it('never removes the only chapter and selects the one before a removed current chapter', () => {
    loadThesis([chapter('a', 'A')]);
    store().removeChapter('a');
    expect(store().project!.chapters).toHaveLength(1);
    loadThesis([chapter('a', 'A'), chapter('b', 'Capitolo 2'), chapter('c', 'Capitolo 3')]);
    store().selectChapter('b');
    store().removeChapter('b');
    expect(store().currentChapterId).toBe('a');
    expect(store().project!.chapters.map((c) => c.title)).toEqual(['A', 'Capitolo 2']);
    store().selectChapter('a');
    store().removeChapter('a');
    expect(store().currentChapterId).toBe('c');
  });

  it('moves chapters and renumbers their titles', () => {
    loadThesis([chapter('a', 'Capitolo 1'), chapter('b', 'Capitolo 2'), chapter('c', 'Capitolo 3')]);
    store().moveChapter(2, 0);
    expect(store().project!.chapters.map((c) => c.title)).toEqual(['Capitolo 1', 'Capitolo 2', 'Capitolo 3']);
    expect(store().project!.chapters.map((c) => c.id)).toEqual(['c', 'a', 'b']);
    expect(store().outline.chapterNumber.c).toBe('1');
  });

  it('records word differences into the hour bucket and the daily total', () => {
    loadThesis([chapter('a', 'Uno'), chapter('b', 'Due')]);
    store().updateChapter('a', { content: words('una due tre quattro') });
    vi.setSystemTime(new Date(2025, 2, 14, 10, 5));
    store().updateChapter('a', { content: words('una due') });
    store().updateChapter('a', { content: words('tre quattro') });
    const stats = store().project!.stats;
    expect(stats.buckets).toEqual({ '2025-03-14T09': { s: 0, a: 4, r: 0 }, '2025-03-14T10': { s: 0, a: 0, r: 2 } });
    expect(stats.daily).toEqual({ '2025-03-14': 4 });
  });

  it('active time adds seconds and stores a daily total only when the day has none', () => {
    loadThesis([chapter('a', 'Uno due')]);
    store().recordActiveTime(15);
    store().recordActiveTime(15);
    expect(store().project!.stats.buckets['2025-03-14T09'].s).toBe(30);
    expect(store().project!.stats.daily['2025-03-14']).toBe(2);
  });
});

describe('frozen thesis', () => {
  const freeze = () => store().freeze({ at: Date.now(), salt: 's', pinHash: 'p' });

  it('refuses ordinary changes with one warning per 4 seconds and allows forced ones', () => {
    loadThesis([chapter('a', 'Uno'), chapter('b', 'Due')]);
    freeze();
    const frozen = store().project!;
    expect(frozen.stats.exports).toEqual([{ at: Date.now(), format: 'tipografia', final: true }]);
    expect(frozen.stats.freezeLog).toEqual([{ action: 'freeze', at: Date.now() }]);
    useNotices.setState({ toast: null });

    store().updateChapter('a', { content: words('testo nuovo') });
    expect(toast()).toMatchObject({ text: frozenWarning, kind: 'warn' });
    useNotices.setState({ toast: null });
    expect(store().addChapter('a')).toBe(store().currentChapterId);
    store().removeChapter('b');
    store().updateMeta({ title: 'x' });
    expect(toast()).toBeNull();
    expect(store().project).toBe(frozen);

    vi.advanceTimersByTime(4000);
    store().updateMeta({ title: 'x' });
    expect(toast()?.text).toBe(frozenWarning);

    store().recordActiveTime(10);
    expect(store().project).toBe(frozen);

    store().recordExport('pdf', false);
    store().addTranscript({ id: 't1', title: 'Intervista' });
    store().updateTranscript('t1', { title: 'Nuovo' });
    store().updateTranscript('t1', { appendix: true });
    store().updateSurvey('s', { x: 1 });
    const after = store().project!;
    expect(after.stats.exports).toHaveLength(2);
    expect(after.transcripts).toEqual([{ id: 't1', title: 'Nuovo' }]);

    store().unfreeze();
    expect(store().project!.frozen).toBeNull();
    expect(store().project!.stats.freezeLog.map((e) => e.action)).toEqual(['freeze', 'unfreeze']);
  });

  it('setReviewLog works on a frozen thesis', () => {
    loadThesis();
    freeze();
    store().markSaved();
    store().setReviewLog([{ at: 1, kind: 'sent', detail: '' }]);
    expect(store().project!.reviewLog).toHaveLength(1);
    expect(store().dirty).toBe(true);
  });
});

describe('collections and view state', () => {
  it('prepends notes, resources, images and sources; appends attachments', () => {
    loadThesis();
    const first = store().addNote('uno')!;
    store().addNote('due');
    expect(store().project!.notes.map((n) => n.text)).toEqual(['due', 'uno']);
    expect(first).toMatchObject({ used: false, createdAt: Date.now() });
    store().updateNote(first.id, { used: true });
    expect(store().project!.notes[1].used).toBe(true);
    const a = store().addAttachment({ name: 'a.pdf' })!;
    const b = store().addAttachment({ name: 'b.pdf' })!;
    expect(store().project!.attachments.map((x) => x.id)).toEqual([a.id, b.id]);
    expect(store().addSources([{ doi: 'x' }, { doi: 'X' }, { title: 't', year: 1 }])).toBe(2);
    expect(store().addSources([{ doi: 'x' }])).toBe(0);
  });

  it('opening cite without ids clears what was being edited; panels toggle', () => {
    loadThesis();
    view().openDialog('cite', { citeId: 'c', sourceId: 's' });
    expect(view()).toMatchObject({ dialog: 'cite', editingCiteId: 'c', editingSourceId: 's' });
    view().openDialog('cite');
    expect(view()).toMatchObject({ editingCiteId: null, editingSourceId: null });
    view().openDialog('settings', { tab: 'pagina' });
    expect(view().settingsTab).toBe('pagina');
    view().setPanel('notes');
    view().setPanel('notes');
    expect(view().panel).toBeNull();
  });

  it('navigates to targets and picks the current chapter', () => {
    const content: ContentNode = { type: 'heading', attrs: { id: 'sec', level: 2 }, content: [{ type: 'text', text: 'S' }] };
    loadThesis([chapter('a', 'A'), { ...chapter('b', 'B'), content: { type: 'doc', content: [content] } }]);
    view().navigateTo('sec');
    expect([store().currentChapterId, view().scrollTarget]).toEqual(['b', 'sec']);
    view().navigateTo('a');
    expect([store().currentChapterId, view().scrollTarget]).toEqual(['a', null]);
    expect(selectCurrentChapter({ ...store(), currentChapterId: 'gone' })!.id).toBe('a');
  });

  it('opening or closing a thesis forgets the window state that belonged to the last one', () => {
    loadThesis();
    view().openDialog('imageEdit', { imageId: 'i1' });
    view().setPanel('sources');
    view().setMeasuredPages({ c1: { pages: 3, words: 900 } });
    view().toggleFocus();
    store().close();
    expect(view()).toMatchObject({ dialog: null, panel: null, editingImageId: null, measuredPages: {}, focusMode: true });
  });

  it('the review log is recorded through the change path, also on a frozen thesis', () => {
    loadThesis();
    store().freeze({ at: Date.now(), salt: 's', pinHash: 'p' });
    useThesis.setState({ dirty: false });
    const before = store().project!;
    vi.advanceTimersByTime(1000);
    store().setReviewLog([{ at: 1, kind: 'sent', detail: 'Capitolo 1' }]);
    expect(store().project!.reviewLog).toHaveLength(1);
    expect(store().dirty).toBe(true);
    expect(store().project!.updatedAt).toBeGreaterThan(before.updatedAt);
    expect(toast()).toBeNull();
  });

  it('setLanguages cleans the secondary list', () => {
    loadThesis();
    store().setLanguages('it', ['en', 'en', 'it']);
    expect(store().project!.meta.languages).toEqual({ primary: 'it', secondary: ['en'] });
  });
});

describe('the notes index', () => {
  const citing: ContentNode = {
    type: 'paragraph',
    content: [
      { type: 'text', text: 'Testo ' },
      { type: 'cite', attrs: { id: 'a', sourceId: 'rode', locator: '23' } },
    ],
  };

  it('is recomputed on load, on a style change and when a cited source is removed', () => {
    const thesis = newThesis({ title: 'Tesi' });
    store().load(
      { ...thesis, sources: [rode], chapters: [{ ...chapter('c1', 'Uno'), content: { type: 'doc', content: [citing] } }] },
      null,
    );
    expect(runsToMarkdown(store().notesIndex.byChapter.c1[0].text)).toBe('P. Rode, *Se questo è un uomo*, Einaudi, Torino 1958, p. 23.');
    store().updateMeta({ citationStyle: 'mla' });
    expect(runsToMarkdown(store().notesIndex.inline.a)).toBe('(Rode 23)');
    store().removeSource('rode');
    expect(runsToMarkdown(store().notesIndex.inline.a)).toBe('[fonte eliminata]');
  });
});
