// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { ChapterEditor, type ChapterEditorProps } from './ChapterEditor';
import { getActiveEditor } from './activeeditor';
import { memoryHost, type MemoryHost } from './hostkit';
import type { ContentNode, DocNode, ImageRecord } from '../model/types';

function mount(blocks: ContentNode[], configure: (host: MemoryHost) => void = () => {}, patch: Partial<ChapterEditorProps> = {}) {
  const host = memoryHost();
  configure(host);
  const props: ChapterEditorProps = {
    host,
    chapterId: 'c1',
    content: { type: 'doc', content: blocks } as DocNode,
    lang: 'it',
    primaryLanguage: true,
    frozen: false,
    locked: false,
    nativeSpellcheck: false,
    focusMode: false,
    zoom: 1,
    onZoom: () => {},
    onStore: () => {},
    scrollTarget: null,
    onScrollTargetHandled: () => {},
    ...patch,
  };
  const view = render(<ChapterEditor {...props} />);
  return { host, view, editor: () => getActiveEditor()! };
}

const image: ImageRecord = {
  id: 'img1',
  addedAt: 0,
  name: 'Porto',
  src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=',
  width: 1,
  height: 1,
  license: 'cc-by',
  author: 'A',
  sourceUrl: '',
  licenseUrl: '',
  licenseVerified: true,
};
const figureAttrs = (editor: ReturnType<typeof getActiveEditor>) => editor!.state.doc.firstChild!.attrs;

describe('figure, attachment page and survey report views', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('a figure shows its number, and its caption and width controls write the node', () => {
    const { view, editor } = mount([{ type: 'figure', attrs: { id: 'f1', imageId: 'img1', caption: 'Porto', width: 80 } }], (host) => {
      host.images = [image];
      host.outlineValue = {
        targets: { f1: { id: 'f1', kind: 'figure', chapterId: 'c1', number: '1.1', title: 'Porto', label: 'Fig. 1.1', level: 4 } },
        list: [],
      };
    });
    expect(view.container.querySelector('.figure-number')!.textContent).toBe('Fig. 1.1 — ');
    expect(view.container.querySelector('.figure-image img')!.getAttribute('src')).toBe(image.src);
    const caption = view.getByPlaceholderText('Didascalia…');
    act(() => {
      fireEvent.change(caption, { target: { value: 'Il porto vecchio' } });
    });
    expect(figureAttrs(editor()).caption).toBe('Il porto vecchio');
    const slider = view.container.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect([slider.min, slider.max, slider.step]).toEqual(['25', '100', '5']);
    act(() => {
      fireEvent.change(slider, { target: { value: '45' } });
    });
    expect(figureAttrs(editor()).width).toBe(45);
    act(() => {
      fireEvent.click(view.getByText('Rimuovi dal testo'));
    });
    expect(editor().state.doc.firstChild!.type.name).toBe('paragraph');
  });

  it('keys typed in the caption field do not reach the editor', () => {
    const { view } = mount([{ type: 'figure', attrs: { id: 'f1', imageId: 'img1', caption: '' } }], (host) => {
      host.images = [image];
    });
    const caption = view.getByPlaceholderText('Didascalia…');
    const event = new KeyboardEvent('keydown', { key: 'Backspace', bubbles: true, cancelable: true });
    caption.dispatchEvent(event);
    expect(getActiveEditor()!.state.doc.firstChild!.type.name).toBe('figure');
  });

  it.each([
    [
      'a figure whose image left the library',
      { type: 'figure', attrs: { id: 'f1', imageId: 'gone' } },
      'Immagine non trovata nel gestore immagini',
    ],
    [
      'an attachment page without its image',
      { type: 'pdfPage', attrs: { id: 'g1', attachmentId: 'a1', page: 2 } },
      'Pagina non disponibile',
    ],
    [
      'a report of a deleted survey',
      { type: 'surveyReport', attrs: { id: 's1', surveyId: 'sv1' } },
      'Indagine non trovata: è stata eliminata?',
    ],
  ])('%s says so', (_name, block, message) => {
    const { view } = mount([block]);
    expect(view.getByText(message)).toBeTruthy();
  });

  it('a survey without answers says the report fills later', () => {
    const { view } = mount([{ type: 'surveyReport', attrs: { id: 's1', surveyId: 'sv1' } }], (host) => {
      host.surveyReport = () => ({ kind: 'empty', title: 'Mobilità' });
    });
    expect(view.getByText('Nessuna risposta ancora: il report si riempirà quando arriveranno i risultati.')).toBeTruthy();
  });

  it('the attachment page remove button exists only while editable', () => {
    const page: ContentNode = { type: 'pdfPage', attrs: { id: 'g1', attachmentId: 'a1', page: 1 } };
    expect(mount([page]).view.queryByText('Togli questa pagina dalla tesi')).not.toBeNull();
    cleanup();
    expect(mount([page], () => {}, { locked: true }).view.queryByText('Togli questa pagina dalla tesi')).toBeNull();
  });
});
