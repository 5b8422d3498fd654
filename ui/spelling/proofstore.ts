// The checker's state shown by the popover, the status line and the toolbar badge.

import type { EditorView } from '@tiptap/pm/view';
import { create } from 'zustand';
import type { Problem } from './dictionaries/check';

export interface ProofPopover {
  readonly x: number;
  readonly y: number;
  readonly from: number;
  readonly to: number;
  readonly problem: Problem;
  /** The flagged text. */
  readonly word: string;
  /** The editor that shows the problem. */
  readonly view: EditorView;
}

export interface ProofState {
  readonly popover: ProofPopover | null;
  readonly proofBusy: boolean;
  readonly proofError: string | null;
  /** Problems underlined in the current chapter. */
  readonly proofCount: number;
  /** The system dictionary the last check used instead of the missing online checker or own dictionaries. */
  readonly proofSystemDictionary: string | null;
  /** `<ruleId>|<word>` of the problems the user chose to ignore (until restart). */
  readonly ignored: ReadonlySet<string>;
}

export const initialProofState: ProofState = {
  popover: null,
  proofBusy: false,
  proofError: null,
  proofCount: 0,
  proofSystemDictionary: null,
  ignored: new Set(),
};

export const useProofStore = create<ProofState>()(() => initialProofState);

export function ignoreKey(ruleId: string, word: string): string {
  return `${ruleId}|${word}`;
}

export function ignoreProblem(ruleId: string, word: string): void {
  const key = ignoreKey(ruleId, word);
  const { ignored } = useProofStore.getState();
  if (!ignored.has(key)) useProofStore.setState({ ignored: new Set([...ignored, key]) });
}

export function openProofPopover(popover: ProofPopover): void {
  useProofStore.setState({ popover });
}

export function closeProofPopover(): void {
  if (useProofStore.getState().popover !== null) useProofStore.setState({ popover: null });
}

// Runs may overlap (a settings change during a check): busy while any is running.
let running = 0;

export function proofRunStarted(): void {
  running++;
  useProofStore.setState({ proofBusy: true });
}

export function proofRunEnded(): void {
  running = Math.max(0, running - 1);
  useProofStore.setState({ proofBusy: running > 0 });
}
