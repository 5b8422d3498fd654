// The image editor's arithmetic: crop boxes in fractions of the image, and the per-pixel
// brightness, contrast, saturation and black-and-white adjustments.

export interface Crop {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Adjustments {
  /** −100…100 each. */
  brightness: number;
  contrast: number;
  saturation: number;
  blackWhite: boolean;
}

export interface Transform {
  /** Quarter turns clockwise, 0–3. */
  turns: number;
  flipX: boolean;
  flipY: boolean;
}

export const fullCrop: Crop = { x: 0, y: 0, w: 1, h: 1 };
export const MIN_CROP = 0.05;

/** The aspect presets: label and width ÷ height (null: free). */
export const aspectPresets: ReadonlyArray<{ label: string; ratio: number | null }> = [
  { label: 'Libero', ratio: null },
  { label: '1:1', ratio: 1 },
  { label: '4:3', ratio: 4 / 3 },
  { label: '3:2', ratio: 3 / 2 },
  { label: '16:9', ratio: 16 / 9 },
];

/** The largest centred box of a ratio, in fractions of an image of the given pixel size. */
export function presetCrop(ratio: number, width: number, height: number): Crop {
  const boxW = Math.min(width, height * ratio);
  const boxH = boxW / ratio;
  const w = boxW / width;
  const h = boxH / height;
  return { x: (1 - w) / 2, y: (1 - h) / 2, w, h };
}

/** A crop kept inside the image with at least `MIN_CROP` per side. */
export function clampCrop(crop: Crop): Crop {
  const w = Math.min(1, Math.max(MIN_CROP, crop.w));
  const h = Math.min(1, Math.max(MIN_CROP, crop.h));
  const x = Math.min(1 - w, Math.max(0, crop.x));
  const y = Math.min(1 - h, Math.max(0, crop.y));
  return { x, y, w, h };
}

/** The pixel size after quarter turns. */
export function turnedSize(width: number, height: number, turns: number): { width: number; height: number } {
  return turns % 2 ? { width: height, height: width } : { width, height };
}

/** Applies the adjustments to RGBA pixels in place. */
export function adjustPixels(data: Uint8ClampedArray, a: Adjustments): void {
  const add = a.brightness * 2.55;
  const c = a.contrast;
  const factor = (259 * (c + 255)) / (255 * (259 - c));
  const saturate = 1 + a.saturation / 100;
  for (let i = 0; i < data.length; i += 4) {
    let r = factor * (data[i] + add - 128) + 128;
    let g = factor * (data[i + 1] + add - 128) + 128;
    let b = factor * (data[i + 2] + add - 128) + 128;
    const luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    if (a.blackWhite) {
      r = g = b = luminance;
    } else {
      r = luminance + (r - luminance) * saturate;
      g = luminance + (g - luminance) * saturate;
      b = luminance + (b - luminance) * saturate;
    }
    data[i] = r;
    data[i + 1] = g;
    data[i + 2] = b;
  }
}

/** Whether the adjustments change anything. */
export function adjusts(a: Adjustments): boolean {
  return a.brightness !== 0 || a.contrast !== 0 || a.saturation !== 0 || a.blackWhite;
}
