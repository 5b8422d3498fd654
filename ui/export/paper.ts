// Paper formats, paper colour and the palette derived from it.

import type { Layout, PaperSize } from '../model/types';

export interface PaperFormat {
  /** Width and height in centimetres. */
  widthCm: number;
  heightCm: number;
  /** Width and height in PostScript points, as the PDF printer takes them. */
  widthPt: number;
  heightPt: number;
  /** The CSS `size` of the page. */
  css: string;
}

export const paperFormats: Readonly<Record<PaperSize, PaperFormat>> = {
  A4: { widthCm: 21, heightCm: 29.7, widthPt: 595.28, heightPt: 841.89, css: 'A4' },
  B5: { widthCm: 17.6, heightCm: 25, widthPt: 498.9, heightPt: 708.66, css: '176mm 250mm' },
  A5: { widthCm: 14.8, heightCm: 21, widthPt: 419.53, heightPt: 595.28, css: 'A5' },
  Letter: { widthCm: 21.59, heightCm: 27.94, widthPt: 612, heightPt: 792, css: 'letter' },
};

/** The format of a layout's paper; an unknown name is A4. */
export function paperFormat(paper: string | undefined): PaperFormat {
  return paperFormats[(paper ?? 'A4') as PaperSize] ?? paperFormats.A4;
}

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

const clampChannel = (value: number) => Math.round(Math.min(255, Math.max(0, value)));

/** The colour of a black body at `kelvin` (the usual curve fit), each channel 0–255. */
export function blackBody(kelvin: number): Rgb {
  const t = kelvin / 100;
  const r = t <= 66 ? 255 : 329.698727446 * (t - 60) ** -0.1332047592;
  const g = t <= 66 ? 99.4708025861 * Math.log(t) - 161.1195681661 : 288.1221695283 * (t - 60) ** -0.0755148492;
  const b = t >= 66 ? 255 : t <= 19 ? 0 : 138.5177312231 * Math.log(t - 10) - 305.0447927307;
  return { r: clampChannel(r), g: clampChannel(g), b: clampChannel(b) };
}

/** The paper tint of a temperature: the black-body colour blended towards white. */
export function temperatureColor(kelvin: number): string {
  const body = blackBody(kelvin);
  const soften = (channel: number) => clampChannel(173.4 + 0.32 * channel);
  return toHex({ r: soften(body.r), g: soften(body.g), b: soften(body.b) });
}

const hexColor = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

export function parseHex(color: string): Rgb | null {
  if (!hexColor.test(color)) return null;
  let digits = color.slice(1);
  if (digits.length === 3) digits = digits.replace(/./g, (d) => d + d);
  return { r: parseInt(digits.slice(0, 2), 16), g: parseInt(digits.slice(2, 4), 16), b: parseInt(digits.slice(4, 6), 16) };
}

export function toHex({ r, g, b }: Rgb): string {
  return `#${[r, g, b].map((c) => clampChannel(c).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

/** The displayed paper colour of a layout. */
export function paperColor(layout: Pick<Layout, 'paperMode' | 'paperTemperature' | 'paperColor'>): string {
  if (layout.paperMode === 'temperature') return temperatureColor(Number(layout.paperTemperature) || 6500);
  if (layout.paperMode === 'color' && typeof layout.paperColor === 'string' && parseHex(layout.paperColor)) {
    return toHex(parseHex(layout.paperColor)!);
  }
  return '#FFFFFF';
}

export interface PaperPalette {
  background: string;
  text: string;
  muted: string;
  line: string;
  link: string;
  dark: boolean;
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** Relative luminance of an sRGB colour. */
export function luminance(rgb: Rgb): number {
  return 0.2126 * linear(rgb.r) + 0.7152 * linear(rgb.g) + 0.0722 * linear(rgb.b);
}

function mix(from: Rgb, to: Rgb, amount: number): string {
  return toHex({
    r: from.r + (to.r - from.r) * amount,
    g: from.g + (to.g - from.g) * amount,
    b: from.b + (to.b - from.b) * amount,
  });
}

/** Text, muted, line and link colours that read well on a background. */
export function paperPalette(background: string): PaperPalette {
  const bg = parseHex(background) ?? { r: 255, g: 255, b: 255 };
  const dark = luminance(bg) < 0.25;
  const text = dark ? '#ECE9E1' : '#111111';
  const textRgb = parseHex(text)!;
  return {
    background: toHex(bg),
    text,
    muted: mix(bg, textRgb, 0.58),
    line: mix(bg, textRgb, 0.3),
    link: dark ? '#9CC3F0' : '#1F4E79',
    dark,
  };
}

/** The palette exports use, or null when they print on plain white. */
export function exportPalette(layout: Layout): PaperPalette | null {
  if (!layout.paperInExport || layout.paperMode === 'white') return null;
  const color = paperColor(layout);
  if (color === '#FFFFFF') return null;
  return paperPalette(color);
}

export const paperPresets: ReadonlyArray<{ name: string; color: string }> = [
  { name: 'Avorio', color: '#FBF7EC' },
  { name: 'Crema', color: '#FDFBF0' },
  { name: 'Carta riciclata', color: '#F1ECE0' },
  { name: 'Seppia', color: '#F4E8D0' },
  { name: 'Grigio perla', color: '#F2F2F0' },
  { name: 'Azzurro chiaro', color: '#EEF3F8' },
  { name: 'Verde salvia', color: '#EEF2EA' },
  { name: 'Foglio scuro', color: '#1E2128' },
];

/** How a temperature feels, as the settings describe it. */
export function describeTemperature(kelvin: number): string {
  if (kelvin < 3600) return 'molto calda';
  if (kelvin < 5000) return 'calda';
  if (kelvin < 6200) return 'leggermente calda';
  if (kelvin <= 6800) return 'neutra';
  if (kelvin < 8500) return 'fredda';
  return 'molto fredda';
}
