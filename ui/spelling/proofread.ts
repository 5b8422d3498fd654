// The editor extension `proofread`: one plug-in per editor that keeps the underlines of the
// spelling and grammar check and the timers that run it.

import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { DecorationSet, type EditorView } from '@tiptap/pm/view';
import { useThesis } from '../state/thesisStore';
import { useSettings, type Settings } from '../storage/settingsStore';
import {
  defaultCheckers,
  proofCache,
  proofDecorations,
  resolveProofMode,
  runProofCheck,
  type Checkers,
  type ProofCache,
  type ProofSpec,
} from './checker';
import { dictionaryRecords } from './dictionaries/library';
import { useSystemDictionaries } from './dictionaries/system';
import { closeProofPopover, openProofPopover, useProofStore } from './proofstore';
import './spelling.css';

export const PROOF_DELAYS = { open: 900, change: 1500, settings: 200 } as const;
const POPOVER_EDGE = 340;
const POPOVER_GAP = 6;

/** Settings whose change empties the cache and re-checks. */
const WATCHED: ReadonlyArray<keyof Settings> = ['spellcheck', 'personalWords', 'ltServer', 'customDicts'];

export const proofreadKey = new PluginKey<DecorationSet>('proofread');

export interface ProofreadOptions {
  /** The editor language: the language being viewed, else the thesis's primary language. */
  language: () => string;
  /** The checks (tests replace them). */
  checkers: Checkers;
  cache: ProofCache;
  /** Timer functions (tests replace them). */
  setTimer: (run: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
}

/** The editor language from the project store. */
export function editorLanguage(): string {
  const { viewLang, project } = useThesis.getState();
  return viewLang ?? project?.meta.languages.primary ?? 'it';
}

/** The decoration under a document position, with its current range. */
export function proofAt(state: EditorState, pos: number): { from: number; to: number; spec: ProofSpec } | null {
  const set = proofreadKey.getState(state);
  if (!set) return null;
  const found = set.find(pos, pos).find((d) => d.from <= pos && pos <= d.to);
  return found ? { from: found.from, to: found.to, spec: found.spec as ProofSpec } : null;
}

/** The current range of a problem's decoration (it moves with the edits), or null when it is gone. */
export function proofRange(state: EditorState, spec: ProofSpec): { from: number; to: number } | null {
  const set = proofreadKey.getState(state);
  const found = set?.find(undefined, undefined, (s) => (s as ProofSpec).problem === spec.problem);
  return found && found.length > 0 ? { from: found[0].from, to: found[0].to } : null;
}

function proofPlugin(options: ProofreadOptions): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: proofreadKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, set) {
        const next = tr.getMeta(proofreadKey) as DecorationSet | undefined;
        return next ?? set.map(tr.mapping, tr.doc);
      },
    },
    props: {
      decorations: (state) => proofreadKey.getState(state),
      handleClick(view, pos, event) {
        const hit = proofAt(view.state, pos);
        if (!hit) {
          closeProofPopover();
          return false;
        }
        const target = event.target instanceof Element ? (event.target.closest('.proof') ?? event.target) : null;
        const rect = target?.getBoundingClientRect() ?? { left: event.clientX, bottom: event.clientY };
        openProofPopover({
          x: Math.max(0, Math.min(rect.left, window.innerWidth - POPOVER_EDGE)),
          y: rect.bottom + POPOVER_GAP,
          from: hit.from,
          to: hit.to,
          problem: hit.spec.problem,
          word: hit.spec.word,
          view,
        });
        return false;
      },
    },
    view(view) {
      return new ProofView(view, options);
    },
  });
}

/** Runs the checks of one editor on its timers. */
class ProofView {
  private timer: unknown = null;
  private destroyed = false;
  private readonly unsubscribe: Array<() => void> = [];

  constructor(
    private view: EditorView,
    private readonly options: ProofreadOptions,
  ) {
    this.schedule(PROOF_DELAYS.open);
    this.unsubscribe.push(
      useSettings.subscribe((state, previous) => {
        if (WATCHED.some((key) => state.settings[key] !== previous.settings[key])) {
          this.options.cache.clear();
          this.schedule(PROOF_DELAYS.settings);
        }
      }),
      useProofStore.subscribe((state, previous) => {
        if (state.ignored !== previous.ignored) this.redraw();
      }),
    );
  }

  update(view: EditorView, previous: EditorState): void {
    this.view = view;
    if (!view.state.doc.eq(previous.doc)) this.schedule(PROOF_DELAYS.change);
  }

  destroy(): void {
    this.destroyed = true;
    if (this.timer !== null) this.options.clearTimer(this.timer);
    this.timer = null;
    this.unsubscribe.forEach((stop) => stop());
    const { popover } = useProofStore.getState();
    if (popover?.view === this.view) closeProofPopover();
  }

  private schedule(ms: number): void {
    if (this.destroyed) return;
    if (this.timer !== null) this.options.clearTimer(this.timer);
    this.timer = this.options.setTimer(() => {
      this.timer = null;
      void this.run();
    }, ms);
  }

  private async run(): Promise<void> {
    try {
      await runProofCheck(
        {
          language: this.options.language,
          doc: () => (this.destroyed ? null : this.view.state.doc),
          redraw: () => this.redraw(),
        },
        this.options.checkers,
        this.options.cache,
      );
    } catch (error) {
      // A background check never interrupts writing; the next change tries again.
      console.warn('Controllo ortografico non riuscito:', error instanceof Error ? error.message : String(error));
    }
  }

  /** Draws the decorations from the cache (none when the language is not checked). */
  redraw(): void {
    if (this.destroyed) return;
    const { state } = this.view;
    const language = this.options.language();
    const settings = useSettings.getState().settings;
    // A language checked only with the computer's dictionary is drawn as well.
    const system = (useSystemDictionaries.getState().found[language] ?? null) !== null;
    const active = resolveProofMode(settings.spellcheck, language, dictionaryRecords(settings), system) !== null;
    const set = active ? proofDecorations(state.doc, language, useProofStore.getState().ignored, this.options.cache) : DecorationSet.empty;
    this.view.dispatch(state.tr.setMeta(proofreadKey, set).setMeta('addToHistory', false));
    useProofStore.setState({ proofCount: set.find().length });
  }
}

export const Proofread = Extension.create<ProofreadOptions>({
  name: 'proofread',
  addOptions() {
    return {
      language: editorLanguage,
      checkers: defaultCheckers,
      cache: proofCache,
      setTimer: (run, ms) => setTimeout(run, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
  },
  addProseMirrorPlugins() {
    return [proofPlugin(this.options)];
  },
});

/** The extensions the chapter editor takes for proofreading. */
export function proofreadExtensions(language: () => string = editorLanguage): Extension[] {
  return [Proofread.configure({ language })];
}
