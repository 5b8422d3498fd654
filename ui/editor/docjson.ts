import type { Node as PMNode } from '@tiptap/pm/model';
import type { ContentNode, DocNode } from '../model/types';

// The editor's document as stored content, built in time proportional to the change: the
// editor's nodes are immutable and an edit keeps every untouched block node, so the JSON of
// a block is remembered per node and reused until the block itself changes.

const blockJson = new WeakMap<PMNode, ContentNode>();

function jsonOfBlock(node: PMNode): ContentNode {
  let json = blockJson.get(node);
  if (!json) {
    json = node.toJSON() as ContentNode;
    blockJson.set(node, json);
  }
  return json;
}

/** The document's JSON, equal to `doc.toJSON()`, sharing the objects of unchanged blocks. */
export function docToJson(doc: PMNode): DocNode {
  const json: DocNode = { type: doc.type.name } as DocNode;
  if (Object.keys(doc.attrs).length > 0) json.attrs = doc.attrs;
  if (doc.content.size > 0) {
    const blocks: ContentNode[] = [];
    doc.forEach((child) => blocks.push(jsonOfBlock(child)));
    json.content = blocks;
  }
  return json;
}

/**
 * Remembers the stored blocks that a freshly loaded document shows unchanged, so that a
 * store without an edit hands back the very stored objects (and the thesis stays clean).
 * A block the schema reads differently keeps its own JSON.
 */
export function adoptStoredBlocks(doc: PMNode, stored: DocNode): void {
  const blocks = stored.content ?? [];
  if (blocks.length !== doc.childCount) return;
  doc.forEach((child, _offset, index) => {
    const json = child.toJSON() as ContentNode;
    blockJson.set(child, sameJson(json, blocks[index]) ? blocks[index] : json);
  });
}

/** Deep equality of JSON values; a missing key equals an undefined one. */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((item, i) => sameJson(item, other[i]));
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) if (!sameJson(left[key], right[key])) return false;
  return true;
}
