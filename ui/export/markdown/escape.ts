// Markdown escaping: text that a Markdown reader gives back unchanged.

// Asterisk, underscore, backtick, brackets and backslash always, and the few characters
// pandoc's Markdown reads as markup anywhere in a line: HTML and autolinks (<), subscript
// and strike-through (~), superscript (^), mathematics ($).
const inlineMarkup = /[\\*_`[\]<~^$]/g;

/** Inline text with every markup character escaped by a backslash. */
export function escapeMarkdown(text: string): string {
  return (
    text
      .replace(inlineMarkup, '\\$&')
      .replace(/&(?=#?[A-Za-z0-9]+;)/g, '\\&')
      // Pandoc's typographic quotes would turn "--" into a dash and "..." into an ellipsis.
      .replace(/-{2,}|\.{3,}/g, (run) => run.replace(/[-.]/g, '\\$&'))
      .replace(/(^|[^\p{L}\p{N}])@/gu, '$1\\@')
  );
}

/**
 * A line of text that must not start a block: headings, quotes, list items, rules and
 * line-start markup lose their meaning through an escaped first character.
 */
export function escapeLineStart(line: string): string {
  const ordered = /^(\s*\d+)([.)])(\s|$)/.exec(line);
  if (ordered) return `${ordered[1]}\\${ordered[2]}${line.slice(ordered[1].length + 1)}`;
  return line.replace(/^(\s*)([#>+\-=|:%])/, '$1\\$2');
}
