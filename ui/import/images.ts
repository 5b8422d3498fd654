// Images entering the library: type, author from the file's metadata, size checked against
// the pixel budget from the header, large pictures scaled down, SVG stripped of scripts.

import DOMPurify from 'dompurify';
import { checkBudget, importBudgets } from './budgets';
import { headerSize, imageMime, sniffMime, type ImageMime, type PixelSize } from './imageheader';
import { bytesToBase64 } from '../bridge/base64';
import type { ImageRecord } from '../model/types';
import { t } from '../text/i18n';

/** Larger sides are scaled down to this many pixels. */
export const MAX_IMAGE_SIDE = 2400;
const FALLBACK_SIZE: PixelSize = { width: 800, height: 600 };

export type NewImage = Pick<
  ImageRecord,
  'name' | 'src' | 'width' | 'height' | 'license' | 'author' | 'sourceUrl' | 'licenseUrl' | 'licenseVerified'
>;

/** Decoding and re-encoding, which need the browser's image machinery. */
export interface ImageCodec {
  /** The decoded size; rejects when the bytes do not decode. */
  size(bytes: Uint8Array, mime: ImageMime): Promise<PixelSize>;
  /** The image drawn at a new size (after `draw`, when given) and encoded as `mime`. */
  encode(bytes: Uint8Array, mime: ImageMime, size: PixelSize, outMime: 'image/png' | 'image/jpeg', quality: number): Promise<Uint8Array>;
}

export class UnreadableImage extends Error {
  constructor() {
    super(t('Immagine non leggibile'));
    this.name = 'UnreadableImage';
  }
}

/** Joins a metadata value: arrays with ", ", language alternatives by their value. */
function metadataText(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (Array.isArray(value)) return value.map(metadataText).filter(Boolean).join(', ');
  if (value && typeof value === 'object' && 'value' in value) return metadataText((value as { value: unknown }).value);
  return '';
}

/** The author named in EXIF (Artist), XMP (creator) or IPTC (Byline); empty when none or unreadable. */
export async function imageAuthor(bytes: Uint8Array): Promise<string> {
  try {
    const exifr = (await import('exifr')).default;
    const data = (await exifr.parse(bytes, { tiff: true, xmp: true, iptc: true, mergeOutput: true })) as
      Record<string, unknown> | undefined;
    if (!data) return '';
    for (const key of ['Artist', 'creator', 'Byline', 'By-line']) {
      const text = metadataText(data[key]);
      if (text) return text;
    }
    return '';
  } catch {
    return '';
  }
}

/** An SVG document without scripts, event handlers or outside references. */
export function cleanSvg(text: string): string {
  const clean = DOMPurify(window).sanitize(text, { USE_PROFILES: { svg: true, svgFilters: true } });
  if (!/<svg[\s>]/i.test(clean)) throw new UnreadableImage();
  return clean;
}

function dataAddress(mime: string, bytes: Uint8Array): string {
  return `data:${mime};base64,${bytesToBase64(bytes)}`;
}

/** The size to draw so that the larger side is at most `max`. */
export function fittedSize(size: PixelSize, max = MAX_IMAGE_SIDE): PixelSize {
  const larger = Math.max(size.width, size.height);
  if (larger <= max) return size;
  const scale = max / larger;
  return { width: Math.max(1, Math.round(size.width * scale)), height: Math.max(1, Math.round(size.height * scale)) };
}

/**
 * A library entry for an image file. Raster images up to `MAX_IMAGE_SIDE` are kept as they
 * are; larger ones are re-encoded (PNG stays PNG, the rest becomes JPEG at 0.9).
 */
export async function prepareImage(
  name: string,
  bytes: Uint8Array,
  type: string | null | undefined,
  codec: ImageCodec | null = browserCodec(),
  limits = importBudgets,
): Promise<NewImage> {
  const stem = name.replace(/\.[^.]*$/, '').trim() || t('Immagine');
  let mime = imageMime(name, type);
  const base: Omit<NewImage, 'src' | 'width' | 'height'> = {
    name: stem,
    license: 'unknown',
    author: '',
    sourceUrl: '',
    licenseUrl: '',
    licenseVerified: false,
  };
  if (mime === 'image/svg+xml' && !sniffMime(bytes)) {
    const svg = cleanSvg(new TextDecoder().decode(bytes));
    const svgBytes = new TextEncoder().encode(svg);
    const size = headerSize(svgBytes, mime);
    const known = size && size.width > 0 ? size : FALLBACK_SIZE;
    return { ...base, src: dataAddress(mime, svgBytes), ...known };
  }
  mime = sniffMime(bytes) ?? mime;
  let size = headerSize(bytes, mime);
  if (size) checkBudget('pixels', size.width * size.height, limits.pixels);
  if (!size || size.width <= 0 || size.height <= 0) {
    if (!codec) throw new UnreadableImage();
    size = await codec.size(bytes, mime).catch(() => {
      throw new UnreadableImage();
    });
    checkBudget('pixels', size.width * size.height, limits.pixels);
  }
  const author = await imageAuthor(bytes);
  const fitted = fittedSize(size);
  if (fitted === size) return { ...base, author, src: dataAddress(mime, bytes), width: size.width, height: size.height };
  if (!codec) throw new UnreadableImage();
  const outMime = mime === 'image/png' ? 'image/png' : 'image/jpeg';
  const encoded = await codec.encode(bytes, mime, fitted, outMime, 0.9).catch(() => {
    throw new UnreadableImage();
  });
  return { ...base, author, src: dataAddress(outMime, encoded), width: fitted.width, height: fitted.height };
}

async function canvasBytes(canvas: OffscreenCanvas | HTMLCanvasElement, mime: string, quality: number): Promise<Uint8Array> {
  const blob =
    'convertToBlob' in canvas
      ? await canvas.convertToBlob({ type: mime, quality })
      : await new Promise<Blob>((resolve, reject) =>
          (canvas as HTMLCanvasElement).toBlob((b) => (b ? resolve(b) : reject(new UnreadableImage())), mime, quality),
        );
  return new Uint8Array(await blob.arrayBuffer());
}

/** A canvas of a size: off-screen where the engine has one. */
export function makeCanvas(width: number, height: number): OffscreenCanvas | HTMLCanvasElement {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** Encodes what a canvas holds. */
export function encodeCanvas(canvas: OffscreenCanvas | HTMLCanvasElement, mime: string, quality: number): Promise<Uint8Array> {
  return canvasBytes(canvas, mime, quality);
}

/** The browser's decoder: `createImageBitmap` decodes off the main thread. */
export function browserCodec(): ImageCodec | null {
  if (typeof createImageBitmap !== 'function') return null;
  return {
    async size(bytes, mime) {
      const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: mime }));
      const size = { width: bitmap.width, height: bitmap.height };
      bitmap.close();
      return size;
    },
    async encode(bytes, mime, size, outMime, quality) {
      const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: mime }), {
        resizeWidth: size.width,
        resizeHeight: size.height,
        resizeQuality: 'high',
      });
      const canvas = makeCanvas(size.width, size.height);
      const context = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
      if (!context) throw new UnreadableImage();
      if (outMime === 'image/jpeg') {
        context.fillStyle = '#FFFFFF';
        context.fillRect(0, 0, size.width, size.height);
      }
      context.drawImage(bitmap, 0, 0, size.width, size.height);
      bitmap.close();
      return canvasBytes(canvas, outMime, quality);
    },
  };
}

/** Splits a data address into its type and bytes; null when it is not a Base64 or URL-encoded data address. */
export function decodeDataAddress(src: string): { mime: string; bytes: Uint8Array } | null {
  const match = /^data:([^;,]*)((?:;[^;,]*)*),(.*)$/s.exec(src);
  if (!match) return null;
  const mime = match[1] || 'text/plain';
  try {
    if (/;base64/i.test(match[2])) {
      const binary = atob(match[3].replace(/\s+/g, ''));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return { mime, bytes };
    }
    return { mime, bytes: new TextEncoder().encode(decodeURIComponent(match[3])) };
  } catch {
    return null;
  }
}
