// The one notice line at the foot of the window ("Salvato", warnings, errors). Any layer
// may post a notice; the shell shows the latest.

import { create } from 'zustand';

export type ToastKind = 'ok' | 'warn' | 'error';

export interface Toast {
  text: string;
  kind: ToastKind;
  at: number;
}

export const useNotices = create<{ toast: Toast | null }>()(() => ({ toast: null }));

/** Shows a notice, replacing the one on screen. */
export function notify(text: string, kind: ToastKind = 'ok'): void {
  useNotices.setState({ toast: { text, kind, at: Date.now() } });
}
