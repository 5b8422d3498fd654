// The text of each text block with the document position of every character, as the
// repetition check reads it. Inline leaves (notes, citations, references) read as one
// character without a position, so no highlight spans them by accident.

import type { Node as PMNode } from '@tiptap/pm/model';
import type { RepetitionBlock } from '../../model/repetitions';

export function repetitionBlocks(doc: PMNode): RepetitionBlock[] {
  const blocks: RepetitionBlock[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    let text = '';
    const positions: number[] = [];
    const start = pos + 1;
    node.forEach((child, offset) => {
      if (child.isText) {
        const value = child.text ?? '';
        text += value;
        for (let i = 0; i < value.length; i++) positions.push(start + offset + i);
      } else {
        text += child.type.name === 'hardBreak' ? '\n' : ' ';
        positions.push(-1);
      }
    });
    blocks.push({ text, positions });
    return false;
  });
  return blocks;
}
