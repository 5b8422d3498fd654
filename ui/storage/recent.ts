// Recently opened thesis files, most recent first, kept in local storage.

import { invoke, isHost } from '../bridge/bridge';
import { readLocal, writeLocal } from './localstore';

export interface RecentEntry {
  path: string;
  title: string;
  openedAt: number;
}

const recentKey = 'velmar.recent';
export const recentLimit = 8;

function isEntry(value: unknown): value is RecentEntry {
  const entry = value as RecentEntry;
  return typeof entry === 'object' && entry !== null && typeof entry.path === 'string';
}

function readStored(): RecentEntry[] {
  try {
    const value: unknown = JSON.parse(readLocal(recentKey) ?? '[]');
    return Array.isArray(value) ? value.filter(isEntry) : [];
  } catch {
    return [];
  }
}

function store(entries: RecentEntry[]): void {
  writeLocal(recentKey, JSON.stringify(entries));
}

/** Puts a file first in the list, without duplicates, keeping 8. */
export function recentAdd(path: string, title: string): void {
  const entries = readStored().filter((entry) => entry.path !== path);
  store([{ path, title, openedAt: Date.now() }, ...entries].slice(0, recentLimit));
}

export function recentRemove(path: string): void {
  const entries = readStored();
  const kept = entries.filter((entry) => entry.path !== path);
  if (kept.length !== entries.length) store(kept);
}

/** The stored list; inside the host, files that are gone are dropped from it. */
export async function recentList(): Promise<RecentEntry[]> {
  const entries = readStored();
  if (!isHost() || entries.length === 0) return entries;
  try {
    const exists = await invoke<boolean[]>('paths_exist', { paths: entries.map((entry) => entry.path) });
    const kept = entries.filter((_, i) => exists[i] !== false);
    if (kept.length !== entries.length) store(kept);
    return kept;
  } catch {
    return entries;
  }
}
