// Binary data crosses the bridge as standard, padded Base64. Native codecs are used when
// the engine has them (far faster than a loop over atob); otherwise a chunked fallback.

type NativeBase64 = {
  fromBase64?: (text: string) => Uint8Array;
};

const chunkSize = 0x8000;
const base64Alphabet = /^[A-Za-z0-9+/]*={0,2}$/;

function isPaddedBase64(text: string): boolean {
  return text.length % 4 === 0 && base64Alphabet.test(text);
}

export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let binary = '';
  for (let i = 0; i < bytes.length; i += chunkSize) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + chunkSize) as unknown as number[]);
  }
  return btoa(binary);
}

/** Decodes strict padded Base64; throws on anything else. */
export function base64ToBytes(text: string): Uint8Array {
  if (!isPaddedBase64(text)) throw new Error('Base64 non valido');
  const native = (Uint8Array as unknown as NativeBase64).fromBase64;
  if (typeof native === 'function') return native(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
