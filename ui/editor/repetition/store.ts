// The state of the repetition highlights: the open popover, the number of highlighted keys,
// and what the user chose to stop highlighting or has already used as a replacement. All of
// it lives in memory only.

import type { EditorView } from '@tiptap/pm/view';
import { create } from 'zustand';
import type { RepetitionMark } from '../../model/repetitions';

export interface RepeatPopover extends RepetitionMark {
  readonly x: number;
  readonly y: number;
  readonly language: string;
  /** The editor that shows the highlight. */
  readonly view: EditorView;
}

export interface RepetitionState {
  readonly repeatPopover: RepeatPopover | null;
  /** Distinct keys highlighted in the open chapter. */
  readonly repeatCount: number;
  /** `<language>|<key>` no longer highlighted. */
  readonly repeatIgnored: ReadonlySet<string>;
  /** Replacements already chosen, per key. */
  readonly repeatUsed: ReadonlyMap<string, ReadonlySet<string>>;
}

export const initialRepetitionState: RepetitionState = {
  repeatPopover: null,
  repeatCount: 0,
  repeatIgnored: new Set(),
  repeatUsed: new Map(),
};

export const useRepetitionStore = create<RepetitionState>()(() => initialRepetitionState);

export const ignoredKey = (language: string, key: string) => `${language}|${key}`;

export function ignoreRepetition(language: string, key: string): void {
  const id = ignoredKey(language, key);
  const { repeatIgnored } = useRepetitionStore.getState();
  if (!repeatIgnored.has(id)) useRepetitionStore.setState({ repeatIgnored: new Set([...repeatIgnored, id]) });
}

export function rememberReplacement(key: string, replacement: string): void {
  const { repeatUsed } = useRepetitionStore.getState();
  const next = new Map(repeatUsed);
  next.set(key, new Set([...(repeatUsed.get(key) ?? []), replacement.toLowerCase()]));
  useRepetitionStore.setState({ repeatUsed: next });
}

export function openRepeatPopover(popover: RepeatPopover): void {
  useRepetitionStore.setState({ repeatPopover: popover });
}

export function closeRepeatPopover(): void {
  if (useRepetitionStore.getState().repeatPopover !== null) useRepetitionStore.setState({ repeatPopover: null });
}
