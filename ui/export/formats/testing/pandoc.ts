// Pandoc as the reader of exported Markdown: its JSON document and the plain text of its
// inline elements.

import { execFileSync } from 'node:child_process';

export interface PandocNode {
  t: string;
  c?: unknown;
}

/** Pandoc's JSON blocks of a Markdown text (`-f markdown -t json`). */
export function pandocBlocks(markdown: string): PandocNode[] {
  const json = execFileSync('pandoc', ['-f', 'markdown', '-t', 'json'], { input: markdown, encoding: 'utf8' });
  return (JSON.parse(json) as { blocks: PandocNode[] }).blocks;
}

/** Text of inline elements as a reader sees it (notes left out). */
export function stringify(inlines: unknown): string {
  if (!Array.isArray(inlines)) return '';
  return (inlines as PandocNode[])
    .map((node) => {
      switch (node.t) {
        case 'Str':
          return node.c as string;
        case 'Space':
        case 'SoftBreak':
          return ' ';
        case 'LineBreak':
          return '\n';
        case 'Code':
          return (node.c as [unknown, string])[1];
        case 'Link':
        case 'Image':
          return stringify((node.c as unknown[])[1]);
        case 'Quoted': {
          const [kind, inner] = node.c as [{ t: string }, unknown];
          const q = kind.t === 'DoubleQuote' ? '"' : "'";
          return q + stringify(inner) + q;
        }
        case 'Note':
        case 'RawInline':
          return '';
        default:
          return stringify(node.c);
      }
    })
    .join('');
}

/** Every node of a kind, at any depth. */
export function findAll(value: unknown, kind: string, found: PandocNode[] = []): PandocNode[] {
  if (Array.isArray(value)) for (const item of value) findAll(item, kind, found);
  else if (value && typeof value === 'object') {
    const node = value as PandocNode;
    if (node.t === kind) found.push(node);
    if ('c' in node) findAll(node.c, kind, found);
  }
  return found;
}
