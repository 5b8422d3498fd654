// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { JSONContent } from '@tiptap/core';
import { undoDepth } from '@tiptap/pm/history';
import { doc, idsOf, makeEditor, p, pid, text } from './testkit';
import { assignUniqueIds } from './uniqueids';
import { idLength } from '../model/ids';

const ID_SHAPE = new RegExp(`^[A-Za-z0-9_-]{${idLength}}$`);

describe('uniqueIds', () => {
  it('keeps the first of two copies and gives later copies fresh ids', () => {
    const editor = makeEditor(doc(pid('AAAAAAAAAA', text('uno')), pid('BBBBBBBBBB', text('due'))));
    editor.commands.insertContentAt(editor.state.doc.content.size, [
      pid('AAAAAAAAAA', text('copia')),
      { type: 'heading', attrs: { level: 2, id: 'BBBBBBBBBB' }, content: [text('t')] },
    ]);
    const [first, second, copy] = idsOf(editor, 'paragraph');
    expect([first, second]).toEqual(['AAAAAAAAAA', 'BBBBBBBBBB']);
    expect(copy).toMatch(ID_SHAPE);
    expect(copy).not.toBe('AAAAAAAAAA');
    expect(idsOf(editor, 'heading')[0]).not.toBe('BBBBBBBBBB');
  });

  it('gives ids to nested blocks and inline atoms, never to list items', () => {
    const editor = makeEditor(doc(p(text('x'))));
    editor.commands.insertContent([
      {
        type: 'bulletList',
        content: [{ type: 'listItem', content: [p(text('a'), { type: 'footnote' }, { type: 'cite', attrs: { sourceId: 's' } })] }],
      },
      { type: 'blockquote', content: [p({ type: 'anchor' })] },
    ]);
    const ids: Array<[string, unknown]> = [];
    editor.state.doc.descendants((node) => {
      ids.push([node.type.name, node.attrs.id]);
    });
    for (const [type, id] of ids) {
      if (type === 'listItem' || type === 'text') expect(id).toBeUndefined();
      else expect(id, type).toMatch(ID_SHAPE);
    }
    const all = ids.map(([, id]) => id).filter(Boolean);
    expect(new Set(all).size).toBe(all.length);
  });

  it('adds its ids in one change that undo skips', () => {
    const editor = makeEditor(doc(pid('AAAAAAAAAA', text('uno'))));
    let appended = 0;
    editor.on('transaction', ({ appendedTransactions }) => {
      appended += appendedTransactions.length;
    });
    editor.commands.insertContentAt(editor.state.doc.content.size, [pid('AAAAAAAAAA', text('copia')), p(text('nuovo'))]);
    expect(appended).toBe(1);
    expect(undoDepth(editor.state)).toBe(1);
    editor.commands.undo();
    expect(editor.getJSON().content).toHaveLength(1);
    expect(idsOf(editor, 'paragraph')).toEqual(['AAAAAAAAAA']);
    expect(undoDepth(editor.state)).toBe(0);
  });

  it('does nothing when ids are already unique', () => {
    const editor = makeEditor(doc(pid('AAAAAAAAAA', text('uno'))));
    let appended = 0;
    editor.on('transaction', ({ appendedTransactions }) => {
      appended += appendedTransactions.length;
    });
    editor.commands.insertContentAt(1, 'x');
    expect(appended).toBe(0);
  });

  it('draws again when the generator repeats an id already in use', () => {
    const editor = makeEditor(doc(pid('AAAAAAAAAA', text('a')), p(text('b'))));
    const draws = ['AAAAAAAAAA', 'CCCCCCCCCC'];
    const tr = assignUniqueIds(editor.state.doc, editor.state.tr, () => draws.shift()!);
    editor.view.dispatch(tr!);
    expect(idsOf(editor, 'paragraph')).toEqual(['AAAAAAAAAA', 'CCCCCCCCCC']);
  });
});

describe('Enter at the start of a block', () => {
  const enter = (editor: ReturnType<typeof makeEditor>) => {
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    editor.view.dom.dispatchEvent(event);
  };

  it.each([
    ['paragraph', pid('PPPPPPPPPP', text('testo'))],
    ['heading', { type: 'heading', attrs: { level: 2, id: 'PPPPPPPPPP' }, content: [text('testo')] }],
  ])('leaves the %s and its id together', async (type, block) => {
    const { KeepIdsOnEnter } = await import('./keepids');
    const editor = makeEditor(doc(p(text('prima')), block), [KeepIdsOnEnter]);
    editor.commands.setTextSelection(8);
    enter(editor);
    const json = editor.getJSON().content as JSONContent[];
    expect(json.slice(0, 3).map((b) => b.type)).toEqual(['paragraph', 'paragraph', type]);
    expect(json[2].attrs!.id).toBe('PPPPPPPPPP');
    expect(json[2].content![0].text).toBe('testo');
    expect(json[1].attrs!.id).toMatch(ID_SHAPE);
    expect(editor.state.selection.from).toBe(10);
  });

  it('splits in the middle as usual', async () => {
    const { KeepIdsOnEnter } = await import('./keepids');
    const editor = makeEditor(doc(pid('PPPPPPPPPP', text('testo'))), [KeepIdsOnEnter]);
    editor.commands.setTextSelection(3);
    enter(editor);
    const json = editor.getJSON().content as JSONContent[];
    expect(json.map((b) => b.content?.[0]?.text)).toEqual(['te', 'sto']);
    expect(json[0].attrs!.id).toBe('PPPPPPPPPP');
  });
});
