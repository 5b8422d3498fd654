// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { Editor, JSONContent } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { Slice } from '@tiptap/pm/model';
import { doc, idsOf, makeEditor, p, pid, text } from './testkit';
import { IMAGE_MIME, NOTE_MIME, PasteRules, RESOURCE_MIME } from './paste';
import { keyPassesLock, PdfPageLock } from './pdfpagelock';
import type { EditorHost } from './types';
import type { ImageRecord, Note } from '../model/types';

function image(id: string, name: string): ImageRecord {
  return {
    id,
    addedAt: 0,
    name,
    src: 'data:image/png;base64,',
    width: 1,
    height: 1,
    license: 'unknown',
    author: '',
    sourceUrl: '',
    licenseUrl: '',
    licenseVerified: false,
  };
}

function fakeHost(overrides: Partial<EditorHost> = {}): EditorHost & { toasts: Array<[string, string | undefined]>; used: string[] } {
  const toasts: Array<[string, string | undefined]> = [];
  const used: string[] = [];
  const notes: Record<string, Note> = { n1: { id: 'n1', createdAt: 0, text: '  prima riga \n\n seconda riga\n', used: false } };
  let added = 0;
  return {
    toasts,
    used,
    image: (id) => (id === 'img1' ? image('img1', 'Porto di Genova') : undefined),
    addImageFile: async (file) => image(`new${++added}`, file.name),
    note: (id) => notes[id],
    markNoteUsed: (id) => used.push(id),
    resource: (id) => (id === 'r1' ? { id: 'r1', url: 'https://e.org/x', title: '', note: '' } : undefined),
    resources: () => [],
    outline: () => ({ targets: {}, list: [] }),
    notesIndex: () => ({ numbers: {}, byChapter: {}, inline: {}, noteStyle: false }),
    attachmentPage: () => null,
    surveyReport: () => ({ kind: 'missing' }),
    sourceExists: () => true,
    notify: (message, kind) => toasts.push([message, kind]),
    openDialog: () => {},
    openImagesPanel: () => {},
    navigateTo: () => {},
    paperColor: () => '#ffffff',
    subscribe: () => () => {},
    ...overrides,
  };
}

// jsdom has no ClipboardEvent; the view only needs something it can hand to its handlers.
const pasteEvent = () => ({ clipboardData: null, preventDefault() {} }) as unknown as ClipboardEvent;
const pasteHTML = (editor: Editor, html: string) => editor.view.pasteHTML(html, pasteEvent());
const pasteText = (editor: Editor, value: string) => editor.view.pasteText(value, pasteEvent());

const blocks = (editor: Editor) => editor.getJSON().content as JSONContent[];
const types = (editor: Editor) => blocks(editor).map((b) => b.type);

function drop(editor: Editor, data: Record<string, string>, files: File[] = []): boolean {
  const event = { dataTransfer: { getData: (type: string) => data[type] ?? '', files }, clientX: 0, clientY: 0 } as unknown as DragEvent;
  return editor.view.someProp('handleDrop', (f) => f(editor.view, event, Slice.empty, false)) ?? false;
}

describe('pasting HTML', () => {
  it('turns Word headings into sections and subsections and leaves no o:p or comment', () => {
    const editor = makeEditor(doc(p()), [PasteRules]);
    pasteHTML(
      editor,
      '<html><body><!--StartFragment--><h1 class=MsoTitle>Titolo<o:p></o:p></h1><h5>Sotto</h5><p class=MsoNormal>Testo<o:p>&nbsp;</o:p></p><!--EndFragment--></body></html>',
    );
    const json = blocks(editor);
    expect(json.slice(0, 3).map((b) => [b.type, b.attrs?.level ?? null, b.content?.[0]?.text])).toEqual([
      ['heading', 2, 'Titolo'],
      ['heading', 3, 'Sotto'],
      ['paragraph', null, 'Testo\u00a0'],
    ]);
    expect(JSON.stringify(json)).not.toMatch(/o:p|StartFragment/);
  });

  it('never runs pasted code and keeps only schema content', () => {
    const editor = makeEditor(doc(p()), [PasteRules]);
    const w = window as unknown as { pwned?: number };
    pasteHTML(
      editor,
      '<p onclick="window.pwned=1">a<img src="x" onerror="window.pwned=2"><a href="javascript:window.pwned=3">b</a><script>window.pwned=4</script><span style="color:red" class="x">c</span></p><table><tr><td>cella</td></tr></table><pre><code>codice</code></pre>',
    );
    expect(w.pwned).toBeUndefined();
    const serialised = JSON.stringify(editor.getJSON());
    expect(serialised).not.toMatch(/javascript|onclick|onerror|script|color/);
    expect(editor.getText()).toContain('cella');
    expect(editor.getText()).toContain('codice');
    const allowed = new Set(['doc', 'paragraph', 'text', 'figure']);
    editor.state.doc.descendants((node) => {
      expect(allowed.has(node.type.name), node.type.name).toBe(true);
    });
  });

  it('a block copied from the same chapter gets a new id; the original and references keep theirs', () => {
    const editor = makeEditor(
      doc(
        { type: 'heading', attrs: { level: 2, id: 'HHHHHHHHHH' }, content: [text('Metodo')] },
        pid('PPPPPPPPPP', text('vedi '), { type: 'xref', attrs: { target: 'HHHHHHHHHH' } }),
      ),
      [PasteRules],
    );
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, 0)));
    const copied = editor.view.serializeForClipboard(editor.state.selection.content()).dom.innerHTML;
    editor.commands.setTextSelection(editor.state.doc.content.size);
    pasteHTML(editor, copied);
    const headings = idsOf(editor, 'heading');
    expect(headings[0]).toBe('HHHHHHHHHH');
    expect(headings).toHaveLength(2);
    expect(headings[1]).not.toBe('HHHHHHHHHH');
    expect(JSON.stringify(editor.getJSON())).toContain('"target":"HHHHHHHHHH"');
  });
});

describe('paste budget', () => {
  const tooLarge = 'Il contenuto incollato è troppo grande.';

  it('refuses a clipboard beyond the budget before parsing it, and says so', () => {
    const host = fakeHost();
    const editor = makeEditor(doc(p(text('prima'))), [PasteRules.configure({ host, maxChars: 100 })]);
    const before = editor.getJSON();
    const huge = `<p>${'x'.repeat(94)}</p>`;
    for (const type of ['text/html', 'text/plain']) {
      const event = new Event('paste', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'clipboardData', { value: { getData: (asked: string) => (asked === type ? huge : ''), files: [] } });
      editor.view.dom.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
    expect(editor.getJSON()).toEqual(before);
    expect(host.toasts).toEqual([
      [tooLarge, 'error'],
      [tooLarge, 'error'],
    ]);
  });

  it('refuses pasted content with more nodes than the budget and takes content at it', () => {
    const host = fakeHost();
    const maxNodes = 40;
    const editor = makeEditor(doc(p(text('prima'))), [PasteRules.configure({ host, maxNodes })]);
    const before = editor.getJSON();
    // Each line becomes a paragraph holding one text node: two nodes a line.
    const lines = (count: number) => Array.from({ length: count }, (_, i) => `riga ${i}`).join('\n');
    pasteText(editor, lines(maxNodes / 2 + 1));
    expect(editor.getJSON()).toEqual(before);
    expect(host.toasts).toEqual([[tooLarge, 'error']]);
    pasteText(editor, lines(maxNodes / 2));
    expect(editor.getText()).toContain(`riga ${maxNodes / 2 - 1}`);
    expect(host.toasts).toHaveLength(1);
  });
});

describe('image files, notes, images and resources', () => {
  it('pasted image files go to the library and come back as figures, with one notice', async () => {
    const host = fakeHost();
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host })]);
    const files = [
      new File(['1'], 'uno.png', { type: 'image/png' }),
      new File(['2'], '', { type: 'image/jpeg' }),
      new File(['3'], 'x.txt', { type: 'text/plain' }),
    ];
    const event = { clipboardData: { files } } as unknown as ClipboardEvent;
    expect(editor.view.someProp('handlePaste', (f) => f(editor.view, event, Slice.empty))).toBe(true);
    await vi.waitFor(() => expect(host.toasts).toHaveLength(1));
    const figures = blocks(editor).filter((b) => b.type === 'figure');
    expect(figures.map((f) => [f.attrs!.imageId, f.attrs!.caption])).toEqual([
      ['new1', 'uno.png'],
      ['new2', 'Immagine incollata'],
    ]);
    expect(host.toasts[0]).toEqual(['2 immagini aggiunte. Indica la licenza nel gestore immagini.', 'warn']);
  });

  it('an image that cannot be added is reported and the rest still goes in', async () => {
    const host = fakeHost({
      addImageFile: async () => {
        throw new Error('Immagine non leggibile');
      },
    });
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host })]);
    const event = { clipboardData: { files: [new File(['1'], 'rotta.png', { type: 'image/png' })] } } as unknown as ClipboardEvent;
    editor.view.someProp('handlePaste', (f) => f(editor.view, event, Slice.empty));
    await vi.waitFor(() => expect(host.toasts).toEqual([['Immagine non leggibile', 'error']]));
    expect(types(editor)).toEqual(['paragraph']);
  });

  it('a dropped note becomes one paragraph per non-empty line and is marked used', () => {
    const host = fakeHost();
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host })]);
    editor.commands.setTextSelection(3);
    expect(drop(editor, { [NOTE_MIME]: 'n1' })).toBe(true);
    expect(blocks(editor).map((b) => b.content?.[0]?.text)).toEqual(['a', 'prima riga', 'seconda riga']);
    expect(host.used).toEqual(['n1']);
  });

  it('a dropped library image becomes a figure captioned with its name', () => {
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host: fakeHost() })]);
    drop(editor, { [IMAGE_MIME]: 'img1' });
    expect(blocks(editor).find((b) => b.type === 'figure')!.attrs).toMatchObject({ imageId: 'img1', caption: 'Porto di Genova' });
  });

  it('a dropped resource without a title becomes its address, linked', () => {
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host: fakeHost() })]);
    editor.commands.setTextSelection(2);
    drop(editor, { [RESOURCE_MIME]: 'r1' });
    const linked = blocks(editor)[0].content!.find((n: JSONContent) => n.marks)!;
    expect(linked).toMatchObject({ text: 'https://e.org/x', marks: [{ type: 'link', attrs: { href: 'https://e.org/x' } }] });
  });

  it('other drops go to the editor', () => {
    const editor = makeEditor(doc(p(text('a'))), [PasteRules.configure({ host: fakeHost() })]);
    expect(drop(editor, { 'text/plain': 'x' })).toBe(false);
  });
});

describe('attachment-page lock', () => {
  function lockedEditor() {
    const editor = makeEditor(
      doc(p(text('prima')), { type: 'pdfPage', attrs: { id: 'GGGGGGGGGG', attachmentId: 'a', page: 1 } }, p(text('dopo'))),
      [PdfPageLock, PasteRules],
    );
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, 7)));
    expect(editor.state.selection).toBeInstanceOf(NodeSelection);
    return editor;
  }

  it.each(['Backspace', 'Delete', 'Enter', 'x'])('swallows %s on a selected page', (key) => {
    const editor = lockedEditor();
    const before = editor.getJSON();
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    editor.view.dom.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(editor.getJSON()).toEqual(before);
  });

  it('refuses paste and typed text on a selected page or a range holding one', () => {
    const editor = lockedEditor();
    const before = editor.getJSON();
    pasteHTML(editor, '<p>nuovo</p>');
    editor.commands.setTextSelection({ from: 2, to: 12 });
    pasteText(editor, 'nuovo');
    const typed = editor.view.someProp('handleTextInput', (f) => f(editor.view, 2, 12, 'x', () => editor.state.tr));
    expect(typed).toBe(true);
    expect(editor.getJSON()).toEqual(before);
  });

  it('leaves text selections without a page alone', () => {
    const editor = lockedEditor();
    editor.commands.setTextSelection({ from: 2, to: 4 });
    pasteText(editor, 'X');
    expect(blocks(editor)[0].content![0].text).toBe('pXma');
  });

  it.each([
    [{ key: 'ArrowDown' }, true],
    [{ key: 'PageUp' }, true],
    [{ key: 'Tab' }, true],
    [{ key: 'c', ctrlKey: true }, true],
    [{ key: 'C', metaKey: true }, true],
    [{ key: 'y', ctrlKey: true }, true],
    [{ key: 'v', ctrlKey: true }, false],
    [{ key: 'x', metaKey: true }, false],
    [{ key: 'c' }, false],
    [{ key: 'Backspace' }, false],
  ])('key %j passes: %s', (event, passes) => {
    expect(keyPassesLock({ ctrlKey: false, metaKey: false, ...event })).toBe(passes);
  });
});

describe('links in the text', () => {
  it.each([{}, { ctrlKey: true }, { metaKey: true }])('a click %j on a link is never followed', async (mods) => {
    const { LinkGuard } = await import('./linkguard');
    const editor = makeEditor(doc(p({ type: 'text', text: 'sito', marks: [{ type: 'link', attrs: { href: 'https://e.org' } }] })), [
      LinkGuard,
    ]);
    const anchor = editor.view.dom.querySelector('a')!;
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, ...mods });
    anchor.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
