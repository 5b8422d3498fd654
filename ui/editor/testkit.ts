import { Editor, type AnyExtension, type JSONContent } from '@tiptap/core';
import { afterEach } from 'vitest';
import { contentExtensions } from './schema';

// Helpers shared by the editor's tests (they need a DOM environment).

const made: Editor[] = [];

// Editors leave timers behind; they must be gone before the test environment is.
afterEach(() => {
  for (const editor of made.splice(0)) editor.destroy();
  document.body.innerHTML = '';
});

/** A chapter editor mounted on a detached element, with optional extra extensions. */
export function makeEditor(content?: JSONContent | string, extra: AnyExtension[] = []): Editor {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({ element, extensions: [...contentExtensions(), ...extra], content: content ?? '' });
  made.push(editor);
  return editor;
}

export const doc = (...content: JSONContent[]): JSONContent => ({ type: 'doc', content });
export const p = (...content: JSONContent[]): JSONContent => ({ type: 'paragraph', content });
export const pid = (id: string, ...content: JSONContent[]): JSONContent => ({ type: 'paragraph', attrs: { id }, content });
export const text = (value: string, ...marks: string[]): JSONContent =>
  marks.length ? { type: 'text', text: value, marks: marks.map((type) => ({ type })) } : { type: 'text', text: value };

/** Ids of the nodes of `type` in document order. */
export function idsOf(editor: Editor, type: string): Array<string | null> {
  const ids: Array<string | null> = [];
  editor.state.doc.descendants((node) => {
    if (node.type.name === type) ids.push((node.attrs.id as string | null) ?? null);
  });
  return ids;
}
