// Text widths in the thesis fonts the app ships. The library's width tables know the common
// system fonts (Times New Roman, Arial, Georgia…); the stored fonts are measured in the
// webview, where they are loaded, on a canvas. Outside a webview there is no such measure.

import type { FontToMeasure, MeasureWidth } from 'docx/layout';
import { thesisFont, type ThesisFont } from '../../fonts';

type Context2d = { font: string; measureText(text: string): { width: number } };

function canvasContext(): Context2d | null {
  try {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(8, 8).getContext('2d') as Context2d | null;
    if (typeof document !== 'undefined') return document.createElement('canvas').getContext('2d') as Context2d | null;
  } catch {
    // No canvas here.
  }
  return null;
}

const cssFont = (font: FontToMeasure, stack: string) =>
  `${font.italic ? 'italic ' : ''}${font.bold ? '700' : '400'} ${font.size}pt ${stack}`;

/**
 * Measures text on a canvas in the CSS stack of each Word font name (points, as the layout
 * wants them); null without a canvas. Repeated words are common: widths are kept.
 */
export function canvasMeasure(stacks: Readonly<Record<string, string>>): MeasureWidth | null {
  const context = canvasContext();
  if (!context) return null;
  const cache = new Map<string, number>();
  return (text, font) => {
    const css = cssFont(font, stacks[font.name] ?? `'${font.name}'`);
    const key = `${css}\u0000${text}`;
    let width = cache.get(key);
    if (width === undefined) {
      if (context.font !== css) context.font = css;
      // CSS pixels are 0.75 of a point.
      width = context.measureText(text).width * 0.75;
      cache.set(key, width);
    }
    return width;
  };
}

/** Loads the four faces of a stored font so a canvas measures it and not a stand-in. */
async function loadFaces(font: ThesisFont, size: number): Promise<void> {
  if (typeof document === 'undefined' || !document.fonts) return;
  await Promise.all(
    ['', 'italic ', '700 ', 'italic 700 '].map((style) => document.fonts.load(`${style}${size}pt ${font.stack}`).catch(() => [])),
  );
}

/**
 * The measure for a thesis font: for a stored font, the canvas in the webview; for a system
 * font (and anywhere without a canvas), none, so the library's tables measure it.
 */
export async function thesisFontMeasure(fontId: string | undefined, size: number): Promise<MeasureWidth | undefined> {
  const font = thesisFont(fontId);
  if (!font.stored) return undefined;
  await loadFaces(font, size);
  return canvasMeasure({ [font.wordName]: font.stack }) ?? undefined;
}
