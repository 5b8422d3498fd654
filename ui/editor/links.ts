// How typed addresses are completed. Which addresses a link may carry is the model's rule
// (model/links), shared with loading a thesis file.

const HAS_LINK_SCHEME = /^(?:https?|mailto):/i;

/** A typed address as a link target: "https://" goes in front unless it has an allowed scheme. */
export function completeLinkAddress(address: string): string {
  const trimmed = address.trim();
  if (trimmed === '') return '';
  return HAS_LINK_SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
}
