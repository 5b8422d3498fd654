import { useEffect, useReducer } from 'react';
import type { EditorHost } from './types';

/** Re-renders the calling component whenever the host says its data changed. */
export function useHostVersion(host: EditorHost): number {
  const [version, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => host.subscribe(bump), [host]);
  return version;
}
