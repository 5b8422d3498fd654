// Images for the Word file: figures, attachment pages and QR codes as bytes Word embeds.
// PNG, JPEG, GIF and BMP data addresses are used as they are; anything else is drawn on a
// canvas and re-encoded as PNG where a canvas exists. An image that cannot be read is left out.

export type ImageType = 'png' | 'jpg' | 'gif' | 'bmp';

export interface PreparedImage {
  data: Uint8Array;
  type: ImageType;
  width: number;
  height: number;
}

/** Draws any image address as PNG (a canvas in the webview); null when it cannot. */
export type ImageDrawer = (src: string) => Promise<{ png: Uint8Array; width: number; height: number } | null>;

const fallbackSize = { width: 800, height: 600 };

const dataTypes: Record<string, ImageType> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/jpg': 'jpg',
  'image/gif': 'gif',
  'image/bmp': 'bmp',
};

function decodeBase64(text: string): Uint8Array {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The bytes and type of a PNG, JPEG, GIF or BMP data address; null for anything else. */
export function decodeDataUrl(src: string): { data: Uint8Array; type: ImageType } | null {
  const match = /^data:([^;,]+)((?:;[^;,]*)*),/i.exec(src);
  if (!match) return null;
  const type = dataTypes[match[1].toLowerCase()];
  if (!type) return null;
  const body = src.slice(match[0].length);
  try {
    const data = /;base64/i.test(match[2]) ? decodeBase64(body) : new TextEncoder().encode(decodeURIComponent(body));
    return data.length ? { data, type } : null;
  } catch {
    return null;
  }
}

const u16be = (b: Uint8Array, i: number) => (b[i] << 8) | b[i + 1];
const u16le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8);
const u32be = (b: Uint8Array, i: number) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
const i32le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24);

/** The pixel size an image file declares in its header, or null when it is not readable. */
export function imageSize(data: Uint8Array, type: ImageType): { width: number; height: number } | null {
  if (type === 'png' && data.length >= 24 && data[0] === 0x89 && data[1] === 0x50)
    return { width: u32be(data, 16), height: u32be(data, 20) };
  if (type === 'gif' && data.length >= 10 && data[0] === 0x47) return { width: u16le(data, 6), height: u16le(data, 8) };
  if (type === 'bmp' && data.length >= 26 && data[0] === 0x42)
    return { width: Math.abs(i32le(data, 18)), height: Math.abs(i32le(data, 22)) };
  if (type === 'jpg' && data[0] === 0xff && data[1] === 0xd8) {
    let i = 2;
    while (i + 9 < data.length) {
      if (data[i] !== 0xff) return null;
      const marker = data[i + 1];
      // Start-of-frame markers carry the size; DHT, JPG and DAC share the range but do not.
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
        return { width: u16be(data, i + 7), height: u16be(data, i + 5) };
      i += 2 + u16be(data, i + 2);
    }
  }
  return null;
}

/** An image address as Word image bytes, or null when it cannot be loaded. */
export async function prepareImage(src: string, draw?: ImageDrawer): Promise<PreparedImage | null> {
  const decoded = decodeDataUrl(src);
  if (decoded) {
    const size = imageSize(decoded.data, decoded.type);
    const usable = size && size.width > 0 && size.height > 0 ? size : fallbackSize;
    return { ...decoded, ...usable };
  }
  if (!draw) return null;
  try {
    const drawn = await draw(src);
    if (!drawn) return null;
    const width = drawn.width > 0 ? drawn.width : fallbackSize.width;
    const height = drawn.height > 0 ? drawn.height : fallbackSize.height;
    return { data: drawn.png, type: 'png', width, height };
  } catch {
    return null;
  }
}

/** The webview's drawer: loads the address into an image and re-encodes it through a canvas. */
export function canvasDrawer(): ImageDrawer | undefined {
  if (typeof document === 'undefined' || typeof Image === 'undefined') return undefined;
  // Document models without a canvas (test environments) never load an image: no drawer there.
  if (!document.createElement('canvas').getContext('2d')) return undefined;
  return (src) =>
    new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        const width = image.naturalWidth || fallbackSize.width;
        const height = image.naturalHeight || fallbackSize.height;
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext('2d');
        if (!context) return resolve(null);
        context.drawImage(image, 0, 0, width, height);
        canvas.toBlob((blob) => {
          if (!blob) return resolve(null);
          void blob.arrayBuffer().then((buffer) => resolve({ png: new Uint8Array(buffer), width, height }));
        }, 'image/png');
      };
      image.onerror = () => resolve(null);
      image.src = src;
    });
}
