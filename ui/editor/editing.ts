import type { Editor, JSONContent } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import type { Node as PMNode } from '@tiptap/pm/model';
import { completeLinkAddress } from './links';
import type { OutlineEntry, OutlineKind } from '../model/types';
import { youtubeId } from '../model/youtube';

// What the toolbar and the editing dialogs do to the chapter editor. Each function acts on
// the editor it is given and answers whether it changed anything.

export type ParagraphStyle = 'text' | 'h2' | 'h3';

export function paragraphStyle(editor: Editor): ParagraphStyle {
  if (editor.isActive('heading', { level: 2 })) return 'h2';
  if (editor.isActive('heading', { level: 3 })) return 'h3';
  return 'text';
}

export function setParagraphStyle(editor: Editor, style: ParagraphStyle): boolean {
  const chain = editor.chain().focus();
  if (style === 'text') return chain.setParagraph().run();
  return chain.setHeading({ level: style === 'h2' ? 2 : 3 }).run();
}

export type Alignment = 'left' | 'center' | 'right' | 'justify';

/** The alignment shown as pressed: the block's own, "justify" when none is set. */
export function activeAlignment(editor: Editor): Alignment {
  for (const alignment of ['left', 'center', 'right'] as const) {
    if (editor.isActive({ textAlign: alignment })) return alignment;
  }
  return 'justify';
}

/** Removes all marks, then turns the selected blocks into plain paragraphs. */
export function clearFormatting(editor: Editor): boolean {
  return editor.chain().focus().unsetAllMarks().clearNodes().run();
}

/** The link dialog's "Applica". An empty address removes the whole link around the selection. */
export function applyLink(editor: Editor, address: string, text = ''): boolean {
  const href = completeLinkAddress(address);
  if (href === '') return removeLink(editor);
  const { empty } = editor.state.selection;
  if (empty && !editor.isActive('link')) {
    const label = text.trim() || href;
    return editor
      .chain()
      .focus()
      .insertContent([
        { type: 'text', text: label, marks: [{ type: 'link', attrs: { href } }] },
        { type: 'text', text: ' ' },
      ])
      .run();
  }
  return editor.chain().focus().extendMarkRange('link').setLink({ href }).run();
}

/** Removes the link from the whole link range around the selection. */
export function removeLink(editor: Editor): boolean {
  return editor.chain().focus().extendMarkRange('link').unsetLink().run();
}

/**
 * The video dialog's "Inserisci": a YouTube address becomes a video; any other address a
 * paragraph with "▶ " and the title linked to the address.
 */
export function insertVideo(editor: Editor, address: string, title: string): boolean {
  const src = address.trim();
  if (src === '') return false;
  if (youtubeId(src) && editor.chain().focus().setYoutubeVideo({ src }).run()) return true;
  const paragraph: JSONContent = {
    type: 'paragraph',
    content: [
      { type: 'text', text: '▶ ' },
      { type: 'text', text: title.trim() || 'Video', marks: [{ type: 'link', attrs: { href: completeLinkAddress(src) } }] },
    ],
  };
  return editor.chain().focus().insertContent(paragraph).run();
}

/** The bookmark prompt's answer: blank or cancelled inserts nothing. */
export function insertBookmark(editor: Editor, answer: string | null): boolean {
  const label = answer?.trim() ?? '';
  if (label === '') return false;
  return editor.chain().focus().insertAnchor(label).run();
}

export type TargetFilter = 'all' | OutlineKind;

/** Targets of the cross-reference dialog: by kind, and by label and title containing the query. */
export function filterTargets(list: readonly OutlineEntry[], query: string, kind: TargetFilter): OutlineEntry[] {
  const needle = query.trim().toLowerCase();
  return list.filter(
    (target) => (kind === 'all' || target.kind === kind) && `${target.label} ${target.title}`.toLowerCase().includes(needle),
  );
}

/** Position and node of the first node with this id, or null. */
export function findNodeById(doc: PMNode, id: string): { pos: number; node: PMNode } | null {
  let found: { pos: number; node: PMNode } | null = null;
  doc.descendants((node, pos) => {
    if (found) return false;
    if (node.attrs.id === id) {
      found = { pos, node };
      return false;
    }
    return true;
  });
  return found;
}

/** Changes attributes of the node with this id as an ordinary, undoable edit. */
export function updateNodeById(editor: Editor, id: string, attrs: Record<string, unknown>): boolean {
  const hit = findNodeById(editor.state.doc, id);
  if (!hit) return false;
  const tr = editor.state.tr.setNodeMarkup(hit.pos, undefined, { ...hit.node.attrs, ...attrs });
  editor.view.dispatch(tr);
  return true;
}

/** Deletes the node with this id; does nothing when it is no longer in the text. */
export function deleteNodeById(editor: Editor, id: string): boolean {
  const hit = findNodeById(editor.state.doc, id);
  if (!hit) return false;
  editor.view.dispatch(editor.state.tr.delete(hit.pos, hit.pos + hit.node.nodeSize));
  return true;
}

/** Selects the node with this id and scrolls it into view. */
export function selectNodeById(editor: Editor, id: string): boolean {
  const hit = findNodeById(editor.state.doc, id);
  if (!hit) return false;
  const tr = editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, hit.pos)).scrollIntoView();
  editor.view.dispatch(tr);
  return true;
}

/** Id of the inline node just before the cursor (the footnote just inserted). */
export function idBeforeCursor(editor: Editor): string | null {
  const { $from } = editor.state.selection;
  const before = $from.nodeBefore;
  return (before?.attrs.id as string | undefined) ?? null;
}

/** Inserts an empty footnote at the selection and answers its id. */
export function insertFootnote(editor: Editor): string | null {
  if (!editor.chain().focus().insertFootnote('').run()) return null;
  return idBeforeCursor(editor);
}

/**
 * Moves the caret to the point of a right click, as desktop editors do, unless the point
 * is inside the selection (the menu then acts on the selection).
 */
export function placeCaretAtPoint(editor: Editor, x: number, y: number): void {
  const found = editor.view.posAtCoords({ left: x, top: y });
  if (!found) return;
  const { from, to, empty } = editor.state.selection;
  if (!empty && found.pos >= from && found.pos <= to) return;
  const { state } = editor;
  editor.view.dispatch(state.tr.setSelection(TextSelection.near(state.doc.resolve(found.pos))));
}
