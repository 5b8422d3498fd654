// YouTube addresses: the editor embeds them as videos and the web export plays them, so both
// read them here and agree on which addresses are videos.

const videoIdPattern = /^[A-Za-z0-9_-]{11}$/;

const validId = (id: string | null | undefined): string | null => (id && videoIdPattern.test(id) ? id : null);

/** Hosts that serve YouTube's own pages, with or without a `www.`, `m.` or `music.` prefix. */
function isYoutubeHost(host: string): boolean {
  return (
    host === 'youtube.com' || host === 'youtube-nocookie.com' || host.endsWith('.youtube.com') || host.endsWith('.youtube-nocookie.com')
  );
}

/**
 * The 11-character video id of a YouTube address (`watch?v=`, `youtu.be/`, `embed/`, `shorts/`,
 * `live/`, `v/`), or null for any other address. An address typed without `https://` counts.
 */
export function youtubeId(address: string): string | null {
  const trimmed = address.trim();
  let url: URL;
  try {
    url = new URL(/^[a-z][a-z0-9+.-]*:/i.test(trimmed) ? trimmed : `https://${trimmed}`);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  const host = url.hostname.toLowerCase();
  if (host === 'youtu.be' || host === 'www.youtu.be') return validId(url.pathname.split('/')[1]);
  if (!isYoutubeHost(host)) return null;
  if (url.pathname === '/watch') return validId(url.searchParams.get('v'));
  const path = /^\/(?:embed|shorts|live|v)\/([^/]+)\/?$/.exec(url.pathname);
  return path ? validId(path[1]) : null;
}
