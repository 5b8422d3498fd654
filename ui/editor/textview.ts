// The text view of a text block: its characters with their document positions. A hard break
// reads as a line feed and any other inline leaf (citation, note, reference) as a space; both
// have no position, so a range that holds one cannot be mapped back to the document.

import type { Node as PMNode } from '@tiptap/pm/model';

export interface TextView {
  readonly text: string;
  /** Document position of each UTF-16 unit of `text`, or -1. */
  readonly positions: readonly number[];
}

export interface TextBlock {
  /** Position of the block node in the document. */
  readonly pos: number;
  readonly view: TextView;
}

/** The text view of a text block that starts at `pos`. */
export function textViewOf(block: PMNode, pos: number): TextView {
  let text = '';
  const positions: number[] = [];
  const start = pos + 1;
  block.forEach((child, offset) => {
    if (child.isText) {
      const value = child.text ?? '';
      text += value;
      for (let i = 0; i < value.length; i++) positions.push(start + offset + i);
    } else {
      text += child.type.name === 'hardBreak' ? '\n' : ' ';
      positions.push(-1);
    }
  });
  return { text, positions };
}

/** The text blocks of a document in order, with their text views. */
export function textBlocks(doc: PMNode): TextBlock[] {
  const blocks: TextBlock[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    blocks.push({ pos, view: textViewOf(node, pos) });
    return false;
  });
  return blocks;
}

/** The document range of a text-view range, or null when a character in it has no position. */
export function mapRange(view: TextView, offset: number, length: number): { from: number; to: number } | null {
  if (length <= 0 || offset < 0 || offset + length > view.positions.length) return null;
  const from = view.positions[offset];
  for (let i = 0; i < length; i++) {
    if (view.positions[offset + i] !== from + i) return null;
  }
  return { from, to: from + length };
}
