import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

// The link mark is inclusive, so that an address autolinked while typed grows with it.
// That would also pull a full stop typed right after a link into the link: text typed
// at a link's end therefore goes in without the link mark.

export const linkEndKey = new PluginKey('linkEnd');

export const LinkEnd = Extension.create({
  name: 'linkEnd',

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: linkEndKey,
        props: {
          handleTextInput(view, from, to, text) {
            const { state } = view;
            const link = state.schema.marks.link;
            if (!link || from !== to || state.storedMarks) return false;
            const $from = state.doc.resolve(from);
            const before = $from.nodeBefore;
            const after = $from.nodeAfter;
            if (!before || !link.isInSet(before.marks) || (after && link.isInSet(after.marks))) return false;
            view.dispatch(state.tr.replaceWith(from, to, state.schema.text(text, link.removeFromSet($from.marks()))));
            return true;
          },
        },
      }),
    ];
  },
});
