import { Extension, type JSONContent } from '@tiptap/core';
import type { Fragment } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { preparePastedHtml } from './sanitize';
import type { EditorHost } from './types';
import { maxPasteChars, maxPasteNodes } from '../model/limits';
import type { ImageRecord } from '../model/types';
import { errorText, t } from '../text/i18n';

// Paste and drop rules of the chapter editor. Outside HTML is cleaned and sanitised before
// the editor parses it; image files go to the image library and come back as figures; notes,
// library images and resources dragged from the side panels are inserted at the drop point.

export const NOTE_MIME = 'application/x-velmar-note';
export const IMAGE_MIME = 'application/x-velmar-image';
export const RESOURCE_MIME = 'application/x-velmar-resource';

export const pasteRulesKey = new PluginKey('pasteRules');

export function imageFiles(data: DataTransfer | null): File[] {
  if (!data) return [];
  return Array.from(data.files ?? []).filter((file) => file.type.startsWith('image/'));
}

/** True when the clipboard holds more text or HTML than one paste takes; checked before any parsing. */
export function clipboardTooLarge(data: Pick<DataTransfer, 'getData'> | null, maxChars = maxPasteChars): boolean {
  if (!data) return false;
  return data.getData('text/html').length > maxChars || data.getData('text/plain').length > maxChars;
}

/** True when parsed pasted content holds more nodes than one paste may add. */
export function fragmentTooLarge(fragment: Fragment, maxNodes = maxPasteNodes): boolean {
  let nodes = 0;
  fragment.descendants(() => ++nodes <= maxNodes);
  return nodes > maxNodes;
}

const pasteTooLarge = 'Il contenuto incollato è troppo grande.';

/** A note's text as paragraphs: one per non-empty line, trimmed. */
export function noteParagraphs(text: string): JSONContent[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] }));
}

export function figureOf(image: ImageRecord): JSONContent {
  return { type: 'figure', attrs: { imageId: image.id, caption: image.name } };
}

export function resourceLink(url: string, title: string): JSONContent {
  return {
    type: 'text',
    text: title.trim() || url,
    marks: [{ type: 'link', attrs: { href: url } }],
  };
}

/** Inserts content at a document position, clamped to the current document. */
function insertAt(view: EditorView, pos: number, content: JSONContent | JSONContent[], insert: InsertFn): number {
  const size = view.state.doc.content.size;
  return insert(Math.max(0, Math.min(pos, size)), content);
}

type InsertFn = (pos: number, content: JSONContent | JSONContent[]) => number;

/**
 * Adds image files to the library one after the other and inserts each as a figure after the
 * previous one. Files without a name are called "Immagine incollata".
 */
export async function insertImageFiles(
  host: EditorHost,
  files: File[],
  start: () => number,
  insert: (pos: number, content: JSONContent) => number,
): Promise<number> {
  let pos: number | null = null;
  let added = 0;
  for (const file of files) {
    try {
      const named = file.name ? file : new File([file], t('Immagine incollata'), { type: file.type });
      const image = await host.addImageFile(named);
      pos = insert(pos ?? start(), figureOf(image));
      added++;
    } catch (error) {
      host.notify(errorText(error), 'error');
    }
  }
  if (added === 1) host.notify(t('Immagine aggiunta. Indica la licenza nel gestore immagini.'), 'warn');
  else if (added > 1)
    host.notify(
      t('{n} immagine aggiunta. Indica la licenza nel gestore immagini.|{n} immagini aggiunte. Indica la licenza nel gestore immagini.', {
        n: added,
      }),
      'warn',
    );
  return added;
}

/** The document position under the pointer, else the selection start. */
function dropPosition(view: EditorView, event: DragEvent): number {
  try {
    const hit = view.posAtCoords({ left: event.clientX, top: event.clientY });
    if (hit) return hit.pos;
  } catch {
    // Without layout (no rendering engine) there is no position under the pointer.
  }
  return view.state.selection.from;
}

export interface PasteRulesOptions {
  host: EditorHost | null;
  /** What one paste may hold: characters of clipboard text or HTML, and nodes once parsed. */
  maxChars: number;
  maxNodes: number;
}

export const PasteRules = Extension.create<PasteRulesOptions>({
  name: 'pasteRules',

  addOptions() {
    return { host: null, maxChars: maxPasteChars, maxNodes: maxPasteNodes };
  },

  addProseMirrorPlugins() {
    const { host, maxChars, maxNodes } = this.options;
    const editor = this.editor;
    // Inserts content at `pos` and returns the position after it.
    const insert: InsertFn = (pos, content) => {
      const before = editor.state.doc.content.size;
      editor.chain().insertContentAt(pos, content).run();
      return pos + (editor.state.doc.content.size - before);
    };

    return [
      new Plugin({
        key: pasteRulesKey,
        props: {
          transformPastedHTML: (html) => preparePastedHtml(html),

          handleDOMEvents: {
            // Before the editor parses the clipboard: parsing megabytes of HTML would freeze the window.
            paste: (view, event) => {
              if (!view.editable || !clipboardTooLarge(event.clipboardData, maxChars)) return false;
              event.preventDefault();
              host?.notify(t(pasteTooLarge), 'error');
              return true;
            },
          },

          handlePaste: (view, event, slice) => {
            if (fragmentTooLarge(slice.content, maxNodes)) {
              host?.notify(t(pasteTooLarge), 'error');
              return true;
            }
            if (!host || !view.editable) return false;
            const files = imageFiles(event.clipboardData);
            if (files.length === 0) return false;
            void insertImageFiles(host, files, () => editor.state.selection.from, insert);
            return true;
          },

          handleDrop: (view, event, _slice, moved) => {
            if (!host || moved || !view.editable) return false;
            const data = event.dataTransfer;
            if (!data) return false;
            const dropPos = () => dropPosition(view, event);

            const noteId = data.getData(NOTE_MIME);
            if (noteId) {
              const note = host.note(noteId);
              if (!note) return true;
              const paragraphs = noteParagraphs(note.text);
              if (paragraphs.length) insertAt(view, dropPos(), paragraphs, insert);
              host.markNoteUsed(note.id);
              return true;
            }
            const imageId = data.getData(IMAGE_MIME);
            if (imageId) {
              const image = host.image(imageId);
              if (image) insertAt(view, dropPos(), figureOf(image), insert);
              return true;
            }
            const resourceId = data.getData(RESOURCE_MIME);
            if (resourceId) {
              const resource = host.resource(resourceId);
              if (resource) insertAt(view, dropPos(), resourceLink(resource.url, resource.title), insert);
              return true;
            }
            const files = imageFiles(data);
            if (files.length === 0) return false;
            const start = dropPos();
            void insertImageFiles(host, files, () => start, insert);
            return true;
          },
        },
      }),
    ];
  },
});
