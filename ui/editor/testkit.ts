import { Editor, type JSONContent } from '@tiptap/core';
import { contentExtensions } from './schema';

// Helpers shared by the editor's tests.

/** A headless chapter editor (needs a DOM environment). */
export function makeEditor(content?: JSONContent | string): Editor {
  return new Editor({ extensions: contentExtensions(), content: content ?? '' });
}

export const doc = (...content: JSONContent[]): JSONContent => ({ type: 'doc', content });
export const p = (...content: JSONContent[]): JSONContent => ({ type: 'paragraph', content });
export const text = (value: string, ...marks: string[]): JSONContent =>
  marks.length ? { type: 'text', text: value, marks: marks.map((type) => ({ type })) } : { type: 'text', text: value };
