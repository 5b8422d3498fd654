// Inline images of the typeset document swapped for blob addresses before the document is
// cut, hashed and laid out. The image data (tens of megabytes in a large thesis) would
// otherwise be parsed into every layout, hashed into every cache key and serialised into
// every cached page at each opening; a short address is parsed once and decoded once.

/** An inline image in a `src` attribute, as the document builder writes it (escaped). */
const inlineSrc = /\ssrc="(data:[^"]*)"/g;

const entities: Record<string, string> = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&#39;': "'" };

/** The blob address of each inline image seen, by its escaped data address. */
const addresses = new Map<string, string>();

function unescapeAttribute(value: string): string {
  return value.replace(/&(amp|lt|gt|quot|#39);/g, (entity) => entities[entity] ?? entity);
}

/** The bytes of a data address; null when it is not one. */
function dataBlob(address: string): Blob | null {
  const comma = address.indexOf(',');
  const header = /^data:([^,]*)$/.exec(address.slice(0, comma));
  if (comma < 0 || !header) return null;
  const params = header[1].split(';');
  const type = params[0] || 'text/plain';
  const payload = address.slice(comma + 1);
  try {
    if (params.slice(1).includes('base64')) {
      const binary = atob(payload.replace(/\s+/g, ''));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return new Blob([bytes], { type });
    }
    return new Blob([decodeURIComponent(payload)], { type });
  } catch {
    return null;
  }
}

/**
 * The document HTML with every inline image pointing at a blob holding its bytes. The same
 * image gets the same address for the whole run, so the HTML (and the cache keys made from
 * it) stay the same from one opening to the next.
 */
export function withImageAddresses(html: string): { html: string; used: Set<string> } {
  const used = new Set<string>();
  const out = html.replace(inlineSrc, (whole, escaped: string) => {
    let address = addresses.get(escaped);
    if (!address) {
      const blob = dataBlob(unescapeAttribute(escaped));
      if (!blob) return whole;
      address = URL.createObjectURL(blob);
      addresses.set(escaped, address);
    }
    used.add(address);
    return ` src="${address}"`;
  });
  return { html: out, used };
}

/**
 * Lets go of the images the last laid-out document does not show. Cached pages that show
 * them can no longer be hit: their keys hold addresses that are never handed out again.
 */
export function releaseImagesExcept(used: ReadonlySet<string>): void {
  for (const [escaped, address] of addresses) {
    if (used.has(address)) continue;
    URL.revokeObjectURL(address);
    addresses.delete(escaped);
  }
}
