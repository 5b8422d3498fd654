// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Editor, JSONContent } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { doc, makeEditor, p, pid, text } from './testkit';
import { LinkEnd } from './linkend';
import {
  activeAlignment,
  applyLink,
  clearFormatting,
  deleteNodeById,
  filterTargets,
  insertBookmark,
  insertFootnote,
  insertVideo,
  paragraphStyle,
  removeLink,
  selectNodeById,
  setParagraphStyle,
  updateNodeById,
} from './editing';
import type { OutlineEntry } from '../model/types';

const blocks = (editor: Editor) => editor.getJSON().content as JSONContent[];
const inline = (editor: Editor, index = 0): JSONContent[] => blocks(editor)[index].content ?? [];
const linkOf = (node: JSONContent) => node.marks?.find((m) => m.type === 'link')?.attrs?.href;

function cursorAt(editor: Editor, pos: number) {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
}

describe('content commands', () => {
  it('insertXref is followed by one space so typing continues after it', () => {
    const editor = makeEditor(doc(p(text('vedi'))));
    cursorAt(editor, 5);
    editor.commands.insertXref('h1');
    editor.commands.insertContent('oltre');
    expect(inline(editor).map((n) => (n.type === 'text' ? n.text : n.type))).toEqual(['vedi', 'xref', ' oltre']);
    expect(inline(editor)[1].attrs).toEqual({ target: 'h1' });
  });

  it('insertAnchor, insertCite and insertFootnote insert their atoms with ids', () => {
    const editor = makeEditor(doc(p(text('a'))));
    cursorAt(editor, 2);
    editor.commands.insertAnchor('Definizione');
    editor.commands.insertCite('src1', '23-25');
    editor.commands.insertFootnote();
    const [, anchor, cite, footnote] = inline(editor);
    expect(anchor).toMatchObject({ type: 'anchor', attrs: { label: 'Definizione' } });
    expect(cite).toMatchObject({ type: 'cite', attrs: { sourceId: 'src1', locator: '23-25' } });
    expect(footnote).toMatchObject({ type: 'footnote', attrs: { text: '' } });
    for (const node of [anchor, cite, footnote]) expect(node.attrs!.id).toMatch(/^[\w-]{10}$/);
  });

  it('insertFigure merges the given attributes over an empty caption', () => {
    const editor = makeEditor(doc(p(text('a'))));
    editor.commands.insertFigure({ imageId: 'img1', width: 60 });
    const figure = blocks(editor).find((b) => b.type === 'figure')!;
    expect(figure.attrs).toMatchObject({ imageId: 'img1', width: 60, caption: '', src: null });
  });

  it('insertPdfPages inserts one page per number in the given order', () => {
    const editor = makeEditor(doc(p(text('a'))));
    editor.commands.insertPdfPages('att1', [3, 1, 2]);
    const pages = blocks(editor).filter((b) => b.type === 'pdfPage');
    expect(pages.map((b) => [b.attrs!.attachmentId, b.attrs!.page])).toEqual([
      ['att1', 3],
      ['att1', 1],
      ['att1', 2],
    ]);
    expect(editor.commands.insertPdfPages('att1', [])).toBe(false);
  });

  it('insertSurveyReport inserts the report box', () => {
    const editor = makeEditor(doc(p(text('a'))));
    editor.commands.insertSurveyReport({ surveyId: 'sv1', reportId: 'r1' });
    expect(blocks(editor).find((b) => b.type === 'surveyReport')!.attrs).toMatchObject({ surveyId: 'sv1', reportId: 'r1' });
  });

  it('the editor ends with a paragraph after inserting a block atom', () => {
    const editor = makeEditor(doc(p(text('a'))));
    cursorAt(editor, 2);
    editor.commands.insertFigure({ imageId: 'img1' });
    expect(blocks(editor).at(-1)!.type).toBe('paragraph');
  });
});

describe('link dialog', () => {
  it('with an empty selection, no text and no scheme inserts the completed address linked to itself and a space', () => {
    const editor = makeEditor(doc(p(text('Sito: '))));
    cursorAt(editor, 7);
    applyLink(editor, 'example.org', '');
    const [, link, space] = inline(editor);
    expect(link).toMatchObject({ text: 'https://example.org' });
    expect(linkOf(link)).toBe('https://example.org');
    expect(space).toEqual({ type: 'text', text: ' ' });
  });

  // What the keyboard does: ProseMirror offers typed text to the plugins first.
  const type = (editor: Editor, typed: string) => {
    const { from, to } = editor.state.selection;
    const view = editor.view;
    if (!view.someProp('handleTextInput', (handle) => handle(view, from, to, typed, () => view.state.tr.insertText(typed, from, to))))
      view.dispatch(view.state.tr.insertText(typed, from, to));
  };
  const linked = (value: string) => ({ type: 'text', text: value, marks: [{ type: 'link', attrs: { href: 'https://e.org' } }] });

  it.each([
    [
      'at the end of a link, stays outside it',
      doc(p(text('Vedi '), linked('sito'))),
      10,
      [
        ['Vedi ', null],
        ['sito', 'https://e.org'],
        ['.', null],
      ],
    ],
    ['inside a link, extends it', doc(p(linked('sito'))), 3, [['si.to', 'https://e.org']]],
    [
      'just before a link, stays outside it',
      doc(p(text('a'), linked('sito'))),
      2,
      [
        ['a.', null],
        ['sito', 'https://e.org'],
      ],
    ],
  ])('a full stop typed %s', (_name, content, at, expected) => {
    const editor = makeEditor(content, [LinkEnd]);
    cursorAt(editor, at);
    type(editor, '.');
    expect(inline(editor).map((n) => [n.text, linkOf(n) ?? null])).toEqual(expected);
  });

  it('after the inserted link, a space removed and a full stop typed leave the link as it was', () => {
    const editor = makeEditor(doc(p(text('Sito: '))), [LinkEnd]);
    cursorAt(editor, 7);
    applyLink(editor, 'example.org', '');
    editor.commands.deleteRange({ from: editor.state.selection.from - 1, to: editor.state.selection.from });
    type(editor, '.');
    expect(inline(editor).map((n) => [n.text, linkOf(n) ?? null])).toEqual([
      ['Sito: ', null],
      ['https://example.org', 'https://example.org'],
      ['.', null],
    ]);
  });

  it('inserts the given text when there is one', () => {
    const editor = makeEditor(doc(p()));
    applyLink(editor, 'mailto:a@b.it', ' scrivimi ');
    expect(inline(editor)[0]).toMatchObject({ text: 'scrivimi' });
    expect(linkOf(inline(editor)[0])).toBe('mailto:a@b.it');
  });

  it('links the selected text', () => {
    const editor = makeEditor(doc(p(text('un sito qui'))));
    editor.commands.setTextSelection({ from: 4, to: 8 });
    applyLink(editor, 'http://e.org');
    expect(inline(editor).map((n) => [n.text, linkOf(n) ?? null])).toEqual([
      ['un ', null],
      ['sito', 'http://e.org'],
      [' qui', null],
    ]);
  });

  it('changes the address of the whole link around the cursor', () => {
    const editor = makeEditor(
      doc(p(text('a '), { type: 'text', text: 'link', marks: [{ type: 'link', attrs: { href: 'https://old.org' } }] })),
    );
    cursorAt(editor, 5);
    applyLink(editor, 'https://new.org');
    expect(linkOf(inline(editor)[1])).toBe('https://new.org');
    expect(inline(editor)[1].text).toBe('link');
  });

  it.each([
    ['an empty address', (editor: Editor) => applyLink(editor, '  ')],
    ['"Rimuovi link"', (editor: Editor) => removeLink(editor)],
  ])('%s removes the whole link, not only the selected part', (_name, act) => {
    const editor = makeEditor(
      doc(p(text('a '), { type: 'text', text: 'lungo link', marks: [{ type: 'link', attrs: { href: 'https://e.org' } }] })),
    );
    editor.commands.setTextSelection({ from: 4, to: 6 });
    act(editor);
    expect(inline(editor)).toEqual([text('a lungo link')]);
  });
});

describe('video dialog', () => {
  it('embeds a YouTube address', () => {
    const editor = makeEditor(doc(p()));
    insertVideo(editor, 'https://youtu.be/abcdefghijk', '');
    expect(blocks(editor).find((b) => b.type === 'youtube')!.attrs).toMatchObject({
      src: 'https://youtu.be/abcdefghijk',
      width: 560,
      height: 315,
    });
  });

  it.each([
    ['no title', 'https://vimeo.com/123', '', 'Video'],
    ['a title', 'https://vimeo.com/123', '  Intervista ', 'Intervista'],
    // A YouTube page that is not one video: the export could not play it, so it is a link too.
    ['a channel page', 'https://www.youtube.com/channel/UCabcdefghij', '', 'Video'],
  ])('any other address with %s becomes a linked paragraph', (_name, address, title, shown) => {
    const editor = makeEditor(doc(p()));
    insertVideo(editor, address, title);
    expect(blocks(editor).some((b) => b.type === 'youtube')).toBe(false);
    const paragraph = blocks(editor).find((b) => b.content?.[0]?.text === '▶ ')!;
    expect(paragraph.content![1]).toMatchObject({ text: shown });
    expect(linkOf(paragraph.content![1])).toBe(address);
  });

  it('inserts nothing for a blank address', () => {
    const editor = makeEditor(doc(p()));
    expect(insertVideo(editor, '   ', 'x')).toBe(false);
  });
});

describe('toolbar actions', () => {
  it.each([[null], [''], ['   ']])('the bookmark prompt answered %j inserts nothing', (answer) => {
    const editor = makeEditor(doc(p(text('a'))));
    expect(insertBookmark(editor, answer)).toBe(false);
    expect(inline(editor)).toEqual([text('a')]);
  });

  it('the bookmark prompt inserts the trimmed label', () => {
    const editor = makeEditor(doc(p(text('a'))));
    insertBookmark(editor, '  Mobilità dolce ');
    expect(inline(editor).find((n) => n.type === 'anchor')!.attrs!.label).toBe('Mobilità dolce');
  });

  it('paragraph style follows and sets the heading level', () => {
    const editor = makeEditor(doc(p(text('titolo'))));
    cursorAt(editor, 2);
    expect(paragraphStyle(editor)).toBe('text');
    setParagraphStyle(editor, 'h3');
    expect(paragraphStyle(editor)).toBe('h3');
    setParagraphStyle(editor, 'h2');
    expect(blocks(editor)[0]).toMatchObject({ type: 'heading', attrs: { level: 2 } });
    setParagraphStyle(editor, 'text');
    expect(blocks(editor)[0].type).toBe('paragraph');
  });

  it('the pressed alignment is "justify" when none is set', () => {
    const editor = makeEditor(doc(p(text('x'))));
    cursorAt(editor, 1);
    expect(activeAlignment(editor)).toBe('justify');
    editor.commands.setTextAlign('center');
    expect(activeAlignment(editor)).toBe('center');
  });

  it('clear formatting removes marks and turns headings and lists into paragraphs', () => {
    const editor = makeEditor(
      doc(
        { type: 'heading', attrs: { level: 2 }, content: [text('T', 'bold')] },
        { type: 'bulletList', content: [{ type: 'listItem', content: [p(text('x', 'italic'))] }] },
      ),
    );
    editor.commands.selectAll();
    clearFormatting(editor);
    expect(
      blocks(editor)
        .map((b) => b.type)
        .every((type) => type === 'paragraph'),
    ).toBe(true);
    expect(
      blocks(editor)
        .slice(0, 2)
        .map((b) => b.content?.[0]?.text),
    ).toEqual(['T', 'x']);
    expect(
      blocks(editor)
        .flatMap((b) => b.content ?? [])
        .every((n) => !n.marks),
    ).toBe(true);
  });
});

describe('footnotes and notes', () => {
  it('insertFootnote answers the id of the new note, and its text changes undoably', () => {
    const editor = makeEditor(doc(p(text('a'))));
    cursorAt(editor, 2);
    const id = insertFootnote(editor)!;
    expect(id).toMatch(/^[\w-]{10}$/);
    updateNodeById(editor, id, { text: 'prima' });
    updateNodeById(editor, id, { text: 'prima versione' });
    const footnote = () => inline(editor).find((n) => n.type === 'footnote')!;
    expect(footnote().attrs!.text).toBe('prima versione');
    editor.commands.undo();
    expect(footnote()?.attrs!.text ?? null).not.toBe('prima versione');
  });

  it('deleting a note whose reference is gone does nothing', () => {
    const editor = makeEditor(doc(pid('PPPPPPPPPP', text('a'), { type: 'footnote', attrs: { id: 'NNNNNNNNNN' } })));
    expect(deleteNodeById(editor, 'XXXXXXXXXX')).toBe(false);
    expect(deleteNodeById(editor, 'NNNNNNNNNN')).toBe(true);
    expect(inline(editor)).toEqual([text('a')]);
  });
});

describe('cross-reference targets', () => {
  const target = (id: string, kind: OutlineEntry['kind'], label: string, title: string): OutlineEntry => ({
    id,
    kind,
    label,
    title,
    chapterId: 'c',
    number: '',
    level: kind === 'chapter' ? 1 : 2,
  });
  const list = [
    target('c1', 'chapter', 'Capitolo 3', 'Metodo'),
    target('s1', 'section', '§ 3.2', 'Campione'),
    target('f1', 'figure', 'Fig. 3.2', 'Mappa'),
    target('a1', 'anchor', '«Definizione»', 'Definizione'),
  ];

  it.each([
    ['3.2', 'all', ['s1', 'f1']],
    ['  MAPPA ', 'all', ['f1']],
    ['', 'anchor', ['a1']],
    ['3.2', 'figure', ['f1']],
    ['nulla', 'all', []],
  ] as const)('query %j, kind %s', (query, kind, ids) => {
    expect(filterTargets(list, query, kind).map((t) => t.id)).toEqual(ids);
  });
});

it('node selection helper selects by id', () => {
  const editor = makeEditor(doc(p(text('a'), { type: 'footnote', attrs: { id: 'NNNNNNNNNN' } })));
  expect(selectNodeById(editor, 'NNNNNNNNNN')).toBe(true);
  expect(editor.state.selection).toBeInstanceOf(NodeSelection);
});
