import { Extension } from '@tiptap/core';
import { ID_BLOCK_TYPES, type IdBlockType } from '../model/blockids';

// Blocks whose node declares its own `id` attribute; the others get it here.
const OWN_ID_TYPES: ReadonlySet<IdBlockType> = new Set(['figure', 'pdfPage', 'surveyReport']);
export const GLOBAL_ID_TYPES: string[] = ID_BLOCK_TYPES.filter((type) => !OWN_ID_TYPES.has(type));

// Every block with an id carries the translated view's markers. `figure` and `youtube` have an
// address of their own in `src`, so only `pending` and `outdated` are added to them.
const SOURCE_MARKER_TYPES: string[] = ID_BLOCK_TYPES.filter((type) => type !== 'figure' && type !== 'youtube');
const FLAG_MARKER_TYPES: string[] = [...ID_BLOCK_TYPES];

/** Reads a present-or-absent HTML flag: true when present, null otherwise. */
export function parseFlag(element: HTMLElement, name: string): true | null {
  return element.hasAttribute(name) ? true : null;
}

/** Block ids (`data-id`) and the translated view's markers (`data-src`, `data-pending`, `data-outdated`). */
export const BlockMarkers = Extension.create({
  name: 'blockMarkers',

  addGlobalAttributes() {
    return [
      {
        types: GLOBAL_ID_TYPES,
        attributes: {
          id: {
            default: null,
            keepOnSplit: false,
            parseHTML: (element) => element.getAttribute('data-id') || null,
            renderHTML: (attrs) => (attrs.id ? { 'data-id': attrs.id } : {}),
          },
        },
      },
      {
        types: SOURCE_MARKER_TYPES,
        attributes: {
          src: {
            default: null,
            keepOnSplit: false,
            parseHTML: (element) => element.getAttribute('data-src') || null,
            renderHTML: (attrs) => (attrs.src ? { 'data-src': attrs.src } : {}),
          },
        },
      },
      {
        types: FLAG_MARKER_TYPES,
        attributes: {
          pending: {
            default: null,
            keepOnSplit: false,
            parseHTML: (element) => parseFlag(element, 'data-pending'),
            renderHTML: (attrs) => (attrs.pending ? { 'data-pending': '' } : {}),
          },
          outdated: {
            default: null,
            keepOnSplit: false,
            parseHTML: (element) => parseFlag(element, 'data-outdated'),
            renderHTML: (attrs) => (attrs.outdated ? { 'data-outdated': '' } : {}),
          },
        },
      },
    ];
  },
});
