// Which link addresses content may carry, and how typed addresses are completed.

const ALLOWED_LINK = /^(?:https?:|mailto:|#)/i;
const HAS_LINK_SCHEME = /^(?:https?|mailto):/i;
// Characters browsers ignore inside a URL scheme ("java\nscript:").
const IGNORED_IN_URL = /[\u0000-\u0020\u00a0\u1680\u180e\u2000-\u2029\u205f\u3000\ufeff]/g;

/** True for addresses a link may keep: http, https, mailto and internal `#` targets. */
export function isAllowedHref(href: string | null | undefined): boolean {
  if (!href) return false;
  return ALLOWED_LINK.test(href.replace(IGNORED_IN_URL, ''));
}

/** A typed address as a link target: "https://" goes in front unless it has an allowed scheme. */
export function completeLinkAddress(address: string): string {
  const trimmed = address.trim();
  if (trimmed === '') return '';
  return HAS_LINK_SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
}
