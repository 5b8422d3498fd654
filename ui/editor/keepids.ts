import { Extension } from '@tiptap/core';

// Enter at the very start of a non-empty paragraph or heading would split it so that the
// empty first half keeps the id and the text moves into a copy that gets a new one, cutting
// the text off from its cross references, translations and review data. Instead an empty
// paragraph goes in before the block, and the block keeps its id.

export const KeepIdsOnEnter = Extension.create({
  name: 'keepIdsOnEnter',
  // Ahead of the library's Enter handling, behind the attachment-page lock.
  priority: 1050,

  addKeyboardShortcuts() {
    return {
      Enter: ({ editor }) => {
        const { state } = editor;
        const { selection } = state;
        const { $from } = selection;
        if (!selection.empty || $from.parentOffset !== 0) return false;
        const block = $from.parent;
        if (!block.isTextblock || block.content.size === 0 || !block.attrs.id) return false;
        if (block.type.name !== 'paragraph' && block.type.name !== 'heading') return false;
        // Items of lists split by their own rules.
        if ($from.depth > 1 && $from.node($from.depth - 1).type.name === 'listItem') return false;
        const paragraph = state.schema.nodes.paragraph;
        const before = $from.before();
        if (!$from.node($from.depth - 1).canReplaceWith($from.index($from.depth - 1), $from.index($from.depth - 1), paragraph)) {
          return false;
        }
        editor.view.dispatch(state.tr.insert(before, paragraph.create()).scrollIntoView());
        return true;
      },
    };
  },
});
