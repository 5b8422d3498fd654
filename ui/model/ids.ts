const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

/** Length of record and node ids. */
export const idLength = 10;

/**
 * A new id: 10 characters of the 64 URL-safe symbols, each from one byte of the
 * cryptographic random source masked to 6 bits (64 divides 256, so there is no bias).
 */
export function newId(): string {
  const bytes = new Uint8Array(idLength);
  crypto.getRandomValues(bytes);
  let id = '';
  for (const byte of bytes) id += alphabet[byte & 63];
  return id;
}
