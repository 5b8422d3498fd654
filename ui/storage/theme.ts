// Colour theme and other interface preferences kept in local storage.

import { readLocal, writeLocal } from './localstore';

export type Theme = 'system' | 'light' | 'dark';

const themeKey = 'velmar.theme';
const zoomKey = 'velmar.zoom';
const paperColorsKey = 'velmar.recentPaperColors';

/** Labels of the sidebar's theme button, by theme. */
export const themeLabels: Record<Theme, string> = {
  system: 'Tema: automatico',
  light: 'Tema: chiaro',
  dark: 'Tema: scuro',
};

export function readTheme(): Theme {
  const stored = readLocal(themeKey);
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

/** Shows a theme (no attribute for `system`: the style sheet follows the system) and stores it. */
export function applyTheme(theme: Theme): void {
  if (typeof document !== 'undefined') {
    const root = document.documentElement;
    if (theme === 'system') root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', theme);
  }
  writeLocal(themeKey, theme);
}

/** The theme after `theme` on the sidebar's button: system → light → dark → system. */
export function nextTheme(theme: Theme): Theme {
  return theme === 'system' ? 'light' : theme === 'light' ? 'dark' : 'system';
}

export function readZoom(): number {
  const value = Number(readLocal(zoomKey));
  return Number.isFinite(value) && value > 0 ? value : 1;
}

export function storeZoom(zoom: number): void {
  writeLocal(zoomKey, String(zoom));
}

export function readRecentPaperColors(): string[] {
  try {
    const value: unknown = JSON.parse(readLocal(paperColorsKey) ?? '[]');
    return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
  } catch {
    return [];
  }
}

/** Puts a chosen paper colour first, without repeats, keeping 10. */
export function rememberPaperColor(color: string): string[] {
  const colors = [color, ...readRecentPaperColors().filter((item) => item.toLowerCase() !== color.toLowerCase())].slice(0, 10);
  writeLocal(paperColorsKey, JSON.stringify(colors));
  return colors;
}
