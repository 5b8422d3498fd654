// The editor extension `repetition`: highlights words used too often and sentences that
// repeat, in the open chapter only. The scan runs on timers after edits, never per key press;
// between scans the highlights move with the text.

import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view';
import { findRepetitions, type RepetitionMark } from '../../model/repetitions';
import { useThesis } from '../../state/thesisStore';
import { useSettings } from '../../storage/settingsStore';
import { closeRepeatPopover, ignoredKey, openRepeatPopover, useRepetitionStore } from './store';
import { textBlocks } from '../textview';
import './repetition.css';

export const REPETITION_DELAYS = { open: 1200, change: 1800, setting: 150, ignored: 100 } as const;
const POPOVER_WIDTH = 320;
const POPOVER_GAP = 6;

export const repetitionKey = new PluginKey<DecorationSet>('repetition');

export interface RepetitionOptions {
  /** The editor language: the language being viewed, else the thesis's primary language. */
  language: () => string;
  /** Whether highlights are wanted (the setting `highlightRepetitions`). */
  enabled: () => boolean;
  /** Timer functions (tests replace them). */
  setTimer: (run: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
}

function currentLanguage(): string {
  const { viewLang, project } = useThesis.getState();
  return viewLang ?? project?.meta.languages.primary ?? 'it';
}

/** The decorations of the marks that are not ignored and lie inside the document. */
export function repetitionDecorations(
  state: EditorState,
  marks: readonly RepetitionMark[],
  language: string,
  ignored: ReadonlySet<string>,
): DecorationSet {
  const size = state.doc.content.size;
  const decorations: Decoration[] = [];
  for (const mark of marks) {
    if (mark.from >= mark.to || mark.from < 0 || mark.to > size) continue;
    if (ignored.has(ignoredKey(language, mark.key))) continue;
    decorations.push(Decoration.inline(mark.from, mark.to, { class: `repeat repeat-${mark.kind}` }, { ...mark }));
  }
  return DecorationSet.create(state.doc, decorations);
}

/** The highlight under a document position (a word before the sentence around it), with its current range. */
export function repetitionAt(state: EditorState, pos: number): RepetitionMark | null {
  const set = repetitionKey.getState(state);
  if (!set) return null;
  const hits = set.find(pos, pos).filter((d) => d.from <= pos && pos <= d.to);
  if (hits.length === 0) return null;
  const hit = hits.reduce((a, b) => (b.to - b.from < a.to - a.from ? b : a));
  return { ...(hit.spec as RepetitionMark), from: hit.from, to: hit.to };
}

/** The current range of a highlight (it moves with the edits), or null when it is gone. */
export function repetitionRange(
  state: EditorState,
  mark: Pick<RepetitionMark, 'key' | 'surface'>,
  near: number,
): { from: number; to: number } | null {
  const set = repetitionKey.getState(state);
  const found =
    set?.find(
      undefined,
      undefined,
      (spec) => (spec as RepetitionMark).key === mark.key && (spec as RepetitionMark).surface === mark.surface,
    ) ?? [];
  if (found.length === 0) return null;
  const closest = found.reduce((a, b) => (Math.abs(b.from - near) < Math.abs(a.from - near) ? b : a));
  return { from: closest.from, to: closest.to };
}

function repetitionPlugin(options: RepetitionOptions): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: repetitionKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, set) {
        const next = tr.getMeta(repetitionKey) as DecorationSet | undefined;
        return next ?? set.map(tr.mapping, tr.doc);
      },
    },
    props: {
      decorations: (state) => repetitionKey.getState(state),
      handleClick(view, pos, event) {
        const hit = repetitionAt(view.state, pos);
        if (!hit) {
          closeRepeatPopover();
          return false;
        }
        const target = event.target instanceof Element ? (event.target.closest('.repeat') ?? event.target) : null;
        const rect = target?.getBoundingClientRect() ?? { left: event.clientX, bottom: event.clientY };
        openRepeatPopover({
          ...hit,
          x: Math.max(0, Math.min(rect.left, window.innerWidth - POPOVER_WIDTH)),
          y: rect.bottom + POPOVER_GAP,
          language: options.language(),
          view,
        });
        return false;
      },
    },
    view: (view) => new RepetitionView(view, options),
  });
}

/** Runs the scan of one editor on its timers. */
class RepetitionView {
  private timer: unknown = null;
  private destroyed = false;
  private readonly unsubscribe: Array<() => void>;

  constructor(
    private view: EditorView,
    private readonly options: RepetitionOptions,
  ) {
    this.schedule(REPETITION_DELAYS.open);
    this.unsubscribe = [
      useSettings.subscribe((state, previous) => {
        if (state.settings.highlightRepetitions !== previous.settings.highlightRepetitions) this.schedule(REPETITION_DELAYS.setting);
      }),
      useThesis.subscribe((state, previous) => {
        if (state.viewLang !== previous.viewLang) this.schedule(REPETITION_DELAYS.setting);
      }),
      useRepetitionStore.subscribe((state, previous) => {
        if (state.repeatIgnored !== previous.repeatIgnored) this.schedule(REPETITION_DELAYS.ignored);
      }),
    ];
  }

  update(view: EditorView, previous: EditorState): void {
    this.view = view;
    if (!view.state.doc.eq(previous.doc)) this.schedule(REPETITION_DELAYS.change);
  }

  destroy(): void {
    this.destroyed = true;
    if (this.timer !== null) this.options.clearTimer(this.timer);
    this.timer = null;
    this.unsubscribe.forEach((stop) => stop());
    const { repeatPopover } = useRepetitionStore.getState();
    if (repeatPopover?.view === this.view) closeRepeatPopover();
  }

  private schedule(ms: number): void {
    if (this.destroyed) return;
    if (this.timer !== null) this.options.clearTimer(this.timer);
    this.timer = this.options.setTimer(() => {
      this.timer = null;
      this.run();
    }, ms);
  }

  /** Scans the chapter and draws the highlights (none when they are turned off). */
  run(): void {
    if (this.destroyed || this.view.isDestroyed) return;
    const { state } = this.view;
    let set = DecorationSet.empty;
    if (this.options.enabled()) {
      const language = this.options.language();
      const { marks } = findRepetitions(
        textBlocks(state.doc).map((block) => block.view),
        language,
      );
      set = repetitionDecorations(state, marks, language, useRepetitionStore.getState().repeatIgnored);
    }
    this.view.dispatch(state.tr.setMeta(repetitionKey, set).setMeta('addToHistory', false));
    const keys = new Set(set.find().map((d) => (d.spec as RepetitionMark).key));
    useRepetitionStore.setState({ repeatCount: keys.size });
  }
}

export const Repetition = Extension.create<RepetitionOptions>({
  name: 'repetition',
  addOptions() {
    return {
      language: currentLanguage,
      enabled: () => useSettings.getState().settings.highlightRepetitions !== false,
      setTimer: (run, ms) => setTimeout(run, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
  },
  addProseMirrorPlugins() {
    return [repetitionPlugin(this.options)];
  },
});

/** The extensions the chapter editor takes for repetition highlights. */
export function repetitionExtensions(language: () => string = currentLanguage): Extension[] {
  return [Repetition.configure({ language })];
}
