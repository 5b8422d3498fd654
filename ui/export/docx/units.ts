// Word's units for one thesis layout: page setup in twips, the text box in twips,
// centimetres and pixels, and bookmark names.

import type { Layout } from '../../model/types';
import { paperFormat } from '../paper';

export const twipsPerCm = 567;
export const pixelsPerCm = 37.8;

const cm = (value: unknown, fallback: number): number => {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : fallback;
};

export interface PageGeometry {
  width: number;
  height: number;
  top: number;
  bottom: number;
  /** The binding side. */
  inner: number;
  outer: number;
  header: number;
  footer: number;
  /** The text box in twips and centimetres. */
  textWidth: number;
  textWidthCm: number;
  textHeightCm: number;
}

/** Page size, margins and text box of a layout; lengths in twips unless named otherwise. */
export function pageGeometry(layout: Partial<Layout>): PageGeometry {
  const paper = paperFormat(layout.paper);
  const top = cm(layout.marginTop, 2.5);
  const bottom = cm(layout.marginBottom, 2.5);
  const inner = cm(layout.marginInner, 3);
  const outer = cm(layout.marginOuter, 2.5);
  const tw = (value: number) => Math.round(value * twipsPerCm);
  return {
    width: tw(paper.widthCm),
    height: tw(paper.heightCm),
    top: tw(top),
    bottom: tw(bottom),
    inner: tw(inner),
    outer: tw(outer),
    header: tw(top / 2.4),
    footer: tw(bottom / 2.4),
    textWidth: tw(paper.widthCm - inner - outer),
    textWidthCm: paper.widthCm - inner - outer,
    textHeightCm: paper.heightCm - top - bottom,
  };
}

/** "g_" and the id with characters outside A–Z, a–z, 0–9 and "_" replaced, at most 40 long. */
export function bookmarkName(id: string): string {
  return `g_${id}`.replace(/[^A-Za-z0-9_]/g, '_').slice(0, 40);
}
