// The main window's own state: the open drawer panel and dialog, what the dialog edits,
// focus mode, where to scroll, and the pages the preview measured. Nothing here is saved
// with the thesis; what belongs to one thesis is forgotten when another is opened or closed.

import { create } from 'zustand';
import { useThesis } from './thesisStore';

export type DialogName =
  | 'settings'
  | 'appSettings'
  | 'translationHelp'
  | 'export'
  | 'print'
  | 'typography'
  | 'unfreeze'
  | 'review'
  | 'cite'
  | 'source'
  | 'link'
  | 'xref'
  | 'video'
  | 'imageImport'
  | 'imageEdit'
  | 'pdfImport'
  | 'stats'
  | 'quiz'
  | 'defense'
  | 'surveys'
  | 'transcripts'
  | 'import'
  | 'readAloud'
  | 'dictation';

export type PanelName = 'notes' | 'sources' | 'resources' | 'images' | 'assistant' | 'links';

/** Tabs of the thesis settings dialog. */
export type SettingsTab = string;

export interface DialogOptions {
  tab?: SettingsTab;
  imageId?: string;
  citeId?: string;
  sourceId?: string;
  surveyId?: string;
  transcriptId?: string;
}

export interface MeasuredPages {
  pages: number;
  words: number;
}

export interface WindowState {
  panel: PanelName | null;
  dialog: DialogName | null;
  settingsTab: SettingsTab;
  editingCiteId: string | null;
  editingSourceId: string | null;
  editingImageId: string | null;
  openSurveyId: string | null;
  openTranscriptId: string | null;
  scrollTarget: string | null;
  focusMode: boolean;
  measuredPages: Record<string, MeasuredPages>;
}

export interface WindowActions {
  /** Opens a panel, or closes it when it is the open one. */
  setPanel(name: PanelName | null): void;
  openDialog(name: DialogName, options?: DialogOptions): void;
  closeDialog(): void;
  /** Shows the chapter holding a target (heading, figure, bookmark…) and scrolls to it. */
  navigateTo(targetId: string): void;
  clearScrollTarget(): void;
  toggleFocus(): void;
  setMeasuredPages(map: Record<string, MeasuredPages>): void;
}

export type WindowStore = WindowState & WindowActions;

/** The part of the window's state that belongs to the open thesis. */
const thesisBound: Omit<WindowState, 'settingsTab' | 'focusMode'> = {
  panel: null,
  dialog: null,
  editingCiteId: null,
  editingSourceId: null,
  editingImageId: null,
  openSurveyId: null,
  openTranscriptId: null,
  scrollTarget: null,
  measuredPages: {},
};

export const initialWindowState: WindowState = { ...thesisBound, settingsTab: 'tesi', focusMode: false };

export const useWindow = create<WindowStore>()((set, get) => ({
  ...initialWindowState,

  setPanel(name) {
    set({ panel: get().panel === name ? null : name });
  },
  openDialog(name, options = {}) {
    const next: Partial<WindowState> = { dialog: name };
    if (options.tab !== undefined) next.settingsTab = options.tab;
    if (options.imageId !== undefined) next.editingImageId = options.imageId;
    if (options.citeId !== undefined) next.editingCiteId = options.citeId;
    else if (name === 'cite') next.editingCiteId = null;
    if (options.sourceId !== undefined) next.editingSourceId = options.sourceId;
    else if (name === 'cite' || name === 'source') next.editingSourceId = null;
    if (options.surveyId !== undefined) next.openSurveyId = options.surveyId;
    if (options.transcriptId !== undefined) next.openTranscriptId = options.transcriptId;
    set(next);
  },
  closeDialog() {
    set({ dialog: null });
  },
  navigateTo(targetId) {
    const { outline, project, selectChapter } = useThesis.getState();
    const entry = outline.targets[targetId];
    if (entry) {
      selectChapter(entry.chapterId);
      set({ scrollTarget: entry.kind === 'chapter' ? null : targetId });
    } else if (project?.chapters.some((chapter) => chapter.id === targetId)) {
      selectChapter(targetId);
    }
  },
  clearScrollTarget() {
    set({ scrollTarget: null });
  },
  toggleFocus() {
    set({ focusMode: !get().focusMode });
  },
  setMeasuredPages(map) {
    set({ measuredPages: { ...get().measuredPages, ...map } });
  },
}));

// A thesis loaded or closed takes its panels, dialogs and measurements with it.
useThesis.subscribe((state, previous) => {
  if (state.session !== previous.session) useWindow.setState(thesisBound);
});
