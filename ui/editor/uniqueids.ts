import { Extension } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { ID_BLOCK_TYPES, ID_INLINE_TYPES } from '../model/blockids';
import { newId } from '../model/ids';

/** Node types whose `id` must be present and unique inside one chapter. */
export const ID_TYPES: ReadonlySet<string> = new Set([...ID_BLOCK_TYPES, ...ID_INLINE_TYPES]);

export const uniqueIdsKey = new PluginKey('uniqueIds');

/**
 * Gives a fresh id to every node that lacks one or repeats one met earlier in document order,
 * so the first of two copies keeps its id. Returns null when nothing needs to change.
 */
export function assignUniqueIds(doc: PMNode, tr: Transaction, makeId: () => string = newId): Transaction | null {
  const seen = new Set<string>();
  let changed = false;
  doc.descendants((node, pos) => {
    if (!ID_TYPES.has(node.type.name)) return true;
    const id = node.attrs.id as string | null;
    if (id && !seen.has(id)) {
      seen.add(id);
      return true;
    }
    let fresh = makeId();
    while (seen.has(fresh)) fresh = makeId();
    seen.add(fresh);
    tr.setNodeAttribute(pos, 'id', fresh);
    changed = true;
    return true;
  });
  return changed ? tr : null;
}

/** Keeps content ids unique after every change, in one transaction outside the undo history. */
export const UniqueIds = Extension.create({
  name: 'uniqueIds',

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: uniqueIdsKey,
        appendTransaction(transactions, _oldState, newState) {
          if (!transactions.some((tr) => tr.docChanged)) return null;
          const tr = assignUniqueIds(newState.doc, newState.tr);
          return tr ? tr.setMeta('addToHistory', false) : null;
        },
      }),
    ];
  },
});
