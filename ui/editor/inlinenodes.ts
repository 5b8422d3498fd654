import { Node } from '@tiptap/core';
import './commandtypes';

// The four inline atoms of chapter content: bookmarks, cross references, citations and
// footnotes. They are selectable, never split, and carry their data in attributes.

function dataAttr(name: string) {
  return {
    parseHTML: (element: HTMLElement) => element.getAttribute(name) || null,
    renderHTML: () => ({}),
  };
}

const inlineAtom = {
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  draggable: true,
} as const;

export const DEFAULT_ANCHOR_LABEL = 'Segnalibro';

export const Anchor = Node.create({
  name: 'anchor',
  ...inlineAtom,

  addAttributes() {
    return {
      id: { default: null, ...dataAttr('data-id') },
      label: {
        default: DEFAULT_ANCHOR_LABEL,
        parseHTML: (element) => element.getAttribute('data-label') ?? DEFAULT_ANCHOR_LABEL,
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'span[data-anchor]' }];
  },

  renderHTML({ node }) {
    const attrs: Record<string, string> = { 'data-anchor': '', 'data-label': String(node.attrs.label ?? '') };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    return ['span', attrs];
  },

  renderText({ node }) {
    return String(node.attrs.label ?? '');
  },

  addCommands() {
    return {
      insertAnchor:
        (label: string) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { label } }),
    };
  },
});

export const Xref = Node.create({
  name: 'xref',
  ...inlineAtom,

  addAttributes() {
    return {
      target: { default: null, ...dataAttr('data-target') },
    };
  },

  parseHTML() {
    // Above the link mark's `a[href]`, which would otherwise claim the element.
    return [{ tag: 'a[data-xref]', priority: 60 }];
  },

  renderHTML({ node }) {
    const target = node.attrs.target ? String(node.attrs.target) : '';
    return ['a', { 'data-xref': '', 'data-target': target, href: `#${target}` }, 'rimando'];
  },

  renderText() {
    return ' ';
  },

  addCommands() {
    return {
      insertXref:
        (target: string) =>
        ({ commands }) =>
          commands.insertContent([
            { type: this.name, attrs: { target } },
            { type: 'text', text: ' ' },
          ]),
    };
  },
});

export const Cite = Node.create({
  name: 'cite',
  ...inlineAtom,

  addAttributes() {
    return {
      id: { default: null, ...dataAttr('data-id') },
      sourceId: { default: null, ...dataAttr('data-source') },
      locator: {
        default: '',
        parseHTML: (element) => element.getAttribute('data-locator') ?? '',
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'span[data-cite]' }];
  },

  renderHTML({ node }) {
    const attrs: Record<string, string> = { 'data-cite': '', 'data-locator': String(node.attrs.locator ?? '') };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    if (node.attrs.sourceId) attrs['data-source'] = node.attrs.sourceId;
    return ['span', attrs];
  },

  renderText() {
    return ' ';
  },

  addCommands() {
    return {
      insertCite:
        (sourceId: string, locator = '') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { sourceId, locator } }),
    };
  },
});

export const Footnote = Node.create({
  name: 'footnote',
  ...inlineAtom,

  addAttributes() {
    return {
      id: { default: null, ...dataAttr('data-id') },
      text: {
        default: '',
        parseHTML: (element) => element.getAttribute('data-text') ?? element.textContent ?? '',
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'sup[data-footnote]' }];
  },

  renderHTML({ node }) {
    const attrs: Record<string, string> = { 'data-footnote': '', 'data-text': String(node.attrs.text ?? '') };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    return ['sup', attrs];
  },

  renderText() {
    return ' ';
  },

  addCommands() {
    return {
      insertFootnote:
        (text = '') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { text } }),
    };
  },
});
