import type { Schema, Node as PMNode } from '@tiptap/pm/model';
import type { DocNode } from '../model/types';

export class ContentError extends Error {
  readonly code = 'invalid-content';
  constructor(message: string) {
    super(message);
    this.name = 'ContentError';
  }
}

/**
 * Builds the editor document of stored content. Unlike the library's lenient loading, which
 * would show an empty chapter (and then store it) when content holds something unknown, this
 * throws a ContentError naming the fault so the caller can keep the chapter untouched.
 */
export function contentToDoc(schema: Schema, content: DocNode): PMNode {
  let doc: PMNode;
  try {
    doc = schema.nodeFromJSON(content);
    doc.check();
  } catch (error) {
    throw new ContentError(error instanceof Error ? error.message : String(error));
  }
  if (doc.type !== schema.topNodeType) throw new ContentError(`expected a "doc", got "${doc.type.name}"`);
  return doc;
}
