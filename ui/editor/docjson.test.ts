// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { newThesis } from '../model/thesis';
import type { DocNode } from '../model/types';
import { adoptStoredBlocks, docToJson } from './docjson';
import { doc, makeEditor, p, pid, text } from './testkit';

describe('the stored form of the editor document', () => {
  it('equals the editor JSON and keeps the objects of blocks an edit did not touch', () => {
    const editor = makeEditor(doc(pid('a', text('Primo')), pid('b', text('Secondo', 'bold')), pid('c', text('Terzo'))));
    const before = docToJson(editor.state.doc);
    expect(before).toEqual(editor.getJSON());
    editor.commands.insertContentAt(3, 'X');
    const after = docToJson(editor.state.doc);
    expect(after).toEqual(editor.getJSON());
    expect(after.content![0]).not.toBe(before.content![0]);
    expect(after.content![1]).toBe(before.content![1]);
    expect(after.content![2]).toBe(before.content![2]);
  });

  it('hands back the stored blocks of a loaded chapter, so storing it unedited leaves the thesis clean', () => {
    // What the editor once stored, read back from a file.
    const stored = JSON.parse(JSON.stringify(makeEditor(doc(pid('a', text('Uno')), pid('b', text('Due')))).getJSON())) as DocNode;
    // The second block in an older form that the schema completes with its default attributes.
    const odd = { ...stored, content: [stored.content![0], p(text('Due'))] } as DocNode;
    const editor = makeEditor(stored);
    adoptStoredBlocks(editor.state.doc, stored);
    const json = docToJson(editor.state.doc);
    expect(json.content![0]).toBe(stored.content![0]);
    expect(json.content![1]).toBe(stored.content![1]);

    const other = makeEditor(odd);
    adoptStoredBlocks(other.state.doc, odd);
    const read = docToJson(other.state.doc);
    expect(read.content![0]).toBe(odd.content![0]);
    expect(read.content![1]).not.toBe(odd.content![1]);
    expect(read).toEqual(other.getJSON());

    useThesis.setState(initialThesisState);
    const thesis = newThesis({ title: 'T' });
    useThesis.getState().load({ ...thesis, chapters: [{ id: 'k', title: 'K', numbered: true, content: stored }] }, '/t.velmar');
    useThesis.getState().updateChapter('k', { content: docToJson(editor.state.doc) });
    expect(useThesis.getState().dirty).toBe(false);
    editor.commands.insertContentAt(2, 'Z');
    useThesis.getState().updateChapter('k', { content: docToJson(editor.state.doc) });
    expect(useThesis.getState().dirty).toBe(true);
  });
});
