// Internal links of a single-file document: a link to an anchor the document does not hold
// (a citation whose bibliography is left out, a bookmark in a missing chapter) keeps its
// text but loses its target, so no reader follows it into nothing.

const idAttribute = /\sid="([^"]*)"/g;
const internalHref = /<a\b([^>]*?)\shref="#([^"]*)"/g;

export function dropDanglingLinks(html: string): string {
  const ids = new Set<string>();
  for (const match of html.matchAll(idAttribute)) ids.add(match[1]);
  return html.replace(internalHref, (whole, before: string, target: string) => (ids.has(target) ? whole : `<a${before}`));
}
