import type { BlockType, InlineType } from './types';

/**
 * Top-level block types that carry an `id`. Cross references, translations and review data
 * find a block by it, so every such block keeps one that is unique in its chapter.
 */
export const ID_BLOCK_TYPES = [
  'paragraph',
  'heading',
  'bulletList',
  'orderedList',
  'blockquote',
  'horizontalRule',
  'figure',
  'pdfPage',
  'surveyReport',
  'youtube',
] as const satisfies readonly BlockType[];

/** Inline node types that carry an `id` (anchors are link targets; notes are numbered by it). */
export const ID_INLINE_TYPES = ['anchor', 'cite', 'footnote'] as const satisfies readonly InlineType[];

export type IdBlockType = (typeof ID_BLOCK_TYPES)[number];
