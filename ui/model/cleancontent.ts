// Rich-text content as read from a file, brought to the shape the editor and the previews
// rely on: every node an object with a type, `content` an array, text nodes with non-empty
// string text, marks a list of typed objects, and the ids the editor would otherwise add.

import { ID_BLOCK_TYPES, ID_INLINE_TYPES } from './blockids';
import { newId } from './ids';
import { ContentTally } from './limits';
import { isAllowedHref } from './links';
import { reuse } from './reuse';
import type { ContentNode, DocNode, Mark } from './types';

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

const ID_TYPES: ReadonlySet<string> = new Set([...ID_BLOCK_TYPES, ...ID_INLINE_TYPES]);

// Attributes read as text by the notes and citations; anything else there is dropped.
const TEXT_ATTRS: Readonly<Record<string, readonly string[]>> = {
  footnote: ['text'],
  cite: ['sourceId', 'locator'],
  xref: ['target'],
};

function cleanMarks(raw: unknown): Mark[] | undefined {
  if (!Array.isArray(raw)) return undefined;
  const marks = raw.filter(
    (mark): mark is Mark =>
      isObject(mark) &&
      typeof mark.type === 'string' &&
      // Links whose address the editor would refuse (javascript:, data:, …) lose their mark.
      (mark.type !== 'link' || isAllowedHref(isObject(mark.attrs) ? mark.attrs.href : undefined)),
  );
  if (marks.length === 0) return undefined;
  return reuse(
    raw,
    marks.map((mark) => (mark.attrs === undefined || isObject(mark.attrs) ? mark : { type: mark.type })),
  );
}

function cleanAttrs(type: string, raw: unknown, ids: IdContext | null): Record<string, unknown> | undefined {
  const givesId = ids !== null && ID_TYPES.has(type);
  if (!isObject(raw)) return givesId ? { id: ids.fresh() } : undefined;
  const attrs = { ...raw };
  for (const key of TEXT_ATTRS[type] ?? []) {
    if (key in attrs && typeof attrs[key] !== 'string') {
      if (typeof attrs[key] === 'number') attrs[key] = String(attrs[key]);
      else delete attrs[key];
    }
  }
  if (givesId) attrs.id = ids.claim(attrs.id);
  else if ('id' in attrs && typeof attrs.id !== 'string') delete attrs.id;
  return reuse(raw, attrs);
}

/**
 * The ids of one chapter: every node of a type that carries an id keeps its own unless it is
 * missing or repeats one met earlier in document order (the first keeps it); those get a
 * fresh one, as the editor does on its first change. Opening a file then changes nothing.
 */
export class IdContext {
  private readonly seen = new Set<string>();

  constructor(private readonly makeId: () => string = newId) {}

  claim(id: unknown): string {
    if (typeof id === 'string' && id !== '' && !this.seen.has(id)) {
      this.seen.add(id);
      return id;
    }
    return this.fresh();
  }

  fresh(): string {
    let id = this.makeId();
    while (this.seen.has(id)) id = this.makeId();
    this.seen.add(id);
    return id;
  }
}

/** What cleaning one tree keeps track of; without `ids` the ids are left as they are. */
export interface CleanContext {
  tally: ContentTally;
  ids: IdContext | null;
}

export const cleanContext = (tally: ContentTally = new ContentTally(), ids: IdContext | null = new IdContext()): CleanContext => ({
  tally,
  ids,
});

/**
 * One node in its proper shape, or null when nothing usable is left (no type; a text node
 * without text). Counts every node and text character against the tally, which throws
 * ContentTooLarge past its budget. Unknown keys are kept; a node that needed no repair is
 * answered as the very same object.
 */
export function cleanNode(raw: unknown, context: CleanContext): ContentNode | null {
  if (!isObject(raw) || typeof raw.type !== 'string' || raw.type === '') return null;
  const { tally } = context;
  tally.node();
  const node: Record<string, unknown> = { ...raw };
  const attrs = cleanAttrs(raw.type, raw.attrs, context.ids);
  if (attrs) node.attrs = attrs;
  else delete node.attrs;
  const marks = cleanMarks(raw.marks);
  if (marks) node.marks = marks;
  else delete node.marks;
  if (raw.type === 'text') {
    const text = typeof raw.text === 'string' ? raw.text : typeof raw.text === 'number' ? String(raw.text) : '';
    // The editor refuses empty text nodes.
    if (text === '') return null;
    tally.text(text.length);
    node.text = text;
    delete node.content;
    return reuse(raw, node) as unknown as ContentNode;
  }
  if ('text' in node && typeof node.text !== 'string') delete node.text;
  if (Array.isArray(raw.content)) node.content = cleanNodes(raw.content, context);
  else delete node.content;
  return reuse(raw, node) as unknown as ContentNode;
}

/** The usable nodes of a list, in their proper shape. */
export function cleanNodes(raw: unknown, context: CleanContext): ContentNode[] {
  if (!Array.isArray(raw)) return [];
  const nodes: ContentNode[] = [];
  for (const item of raw) {
    const node = cleanNode(item, context);
    if (node) nodes.push(node);
  }
  return reuse(raw, nodes);
}

/**
 * A chapter document in its proper shape: a `doc` holding at least one block, every block
 * with its id. Anything that is not a document, or holds no block, gives an empty one.
 */
export function cleanDoc(raw: unknown, context: CleanContext = cleanContext()): DocNode {
  const usable = isObject(raw) && (raw.type === 'doc' || (raw.type === undefined && Array.isArray(raw.content)));
  const doc = usable ? cleanNode(raw.type === 'doc' ? raw : { ...raw, type: 'doc' }, context) : null;
  if (doc?.content && doc.content.length > 0) return doc as DocNode;
  return { type: 'doc', content: [{ type: 'paragraph', attrs: { id: (context.ids ?? new IdContext()).fresh() } }] };
}
