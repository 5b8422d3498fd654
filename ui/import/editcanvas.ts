// Drawing an edited image at full resolution: turned and flipped, cropped, adjusted, encoded.

import { adjustPixels, adjusts, turnedSize, type Adjustments, type Crop, type Transform } from './imageedit';
import { encodeCanvas, makeCanvas } from './images';
import { bytesToBase64 } from '../bridge/base64';

export function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('image'));
    image.src = src;
  });
}

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Draws the image turned and flipped onto a canvas of the turned size. */
export function drawTransformed(image: CanvasImageSource, width: number, height: number, transform: Transform, scale = 1) {
  const turned = turnedSize(width, height, transform.turns);
  const canvas = makeCanvas(Math.max(1, Math.round(turned.width * scale)), Math.max(1, Math.round(turned.height * scale)));
  const context = canvas.getContext('2d') as Context2D;
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((transform.turns * Math.PI) / 2);
  context.scale(transform.flipX ? -1 : 1, transform.flipY ? -1 : 1);
  context.drawImage(image, (-width * scale) / 2, (-height * scale) / 2, width * scale, height * scale);
  return canvas;
}

/** The edited image as a data address with its size; PNG stays PNG, the rest becomes JPEG at 0.92. */
export async function renderEdit(
  src: string,
  width: number,
  height: number,
  transform: Transform,
  crop: Crop,
  adjustments: Adjustments,
): Promise<{ src: string; width: number; height: number }> {
  const image = await loadImage(src);
  const turned = drawTransformed(image, width, height, transform);
  const sx = Math.round(crop.x * turned.width);
  const sy = Math.round(crop.y * turned.height);
  const w = Math.max(1, Math.round(crop.w * turned.width));
  const h = Math.max(1, Math.round(crop.h * turned.height));
  const png = /^data:image\/png/i.test(src);
  const out = makeCanvas(w, h);
  const context = out.getContext('2d') as Context2D;
  if (!png) {
    context.fillStyle = '#FFFFFF';
    context.fillRect(0, 0, w, h);
  }
  context.drawImage(turned, sx, sy, w, h, 0, 0, w, h);
  if (adjusts(adjustments)) {
    const pixels = context.getImageData(0, 0, w, h);
    adjustPixels(pixels.data, adjustments);
    context.putImageData(pixels, 0, 0);
  }
  const mime = png ? 'image/png' : 'image/jpeg';
  const bytes = await encodeCanvas(out, mime, 0.92);
  return { src: `data:${mime};base64,${bytesToBase64(bytes)}`, width: w, height: h };
}
