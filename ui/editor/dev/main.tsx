// A development page for the chapter editor on its own (not part of the build): two chapters,
// an in-memory host and the editing dialogs. Served by a throwaway Vite setup.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ChapterEditor } from '../ChapterEditor';
import { LinkDialog } from '../LinkDialog';
import { VideoDialog } from '../VideoDialog';
import { XrefDialog } from '../XrefDialog';
import { memoryHost } from '../hostkit';
import { getActiveEditor } from '../activeeditor';
import type { EditorDialog } from '../types';
import type { DocNode } from '../../model/types';
import { registerActions } from '../../state/actions';

const host = memoryHost();
host.images = [
  {
    id: 'img1',
    addedAt: 0,
    name: 'Porto',
    src: 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7',
    width: 1,
    height: 1,
    license: 'unknown',
    author: '',
    sourceUrl: '',
    licenseUrl: '',
    licenseVerified: false,
  },
];
host.resourceList = [{ id: 'r1', url: 'https://example.org/risorsa', title: 'Una risorsa', note: '' }];
host.outlineValue = {
  targets: {
    h1: { id: 'h1', kind: 'section', chapterId: 'c1', number: '1.1', title: 'Metodo', label: '§ 1.1', level: 2 },
  },
  list: [
    { id: 'c1', kind: 'chapter', chapterId: 'c1', number: '1', title: 'Primo', label: 'Capitolo 1', level: 1 },
    { id: 'h1', kind: 'section', chapterId: 'c1', number: '1.1', title: 'Metodo', label: '§ 1.1', level: 2 },
  ],
};

const chapters: Record<string, DocNode> = {
  c1: {
    type: 'doc',
    content: [
      { type: 'heading', attrs: { level: 2, id: 'h1' }, content: [{ type: 'text', text: 'Metodo' }] },
      { type: 'paragraph', attrs: { id: 'p1' }, content: [{ type: 'text', text: 'Primo capitolo di prova.' }] },
      { type: 'pdfPage', attrs: { id: 'g1', attachmentId: 'a1', page: 1 } },
      { type: 'paragraph', attrs: { id: 'p2' }, content: [{ type: 'text', text: 'Dopo la pagina.' }] },
    ],
  },
  c2: {
    type: 'doc',
    content: [
      { type: 'paragraph', attrs: { id: 'q1' }, content: [{ type: 'text', text: 'Secondo capitolo.' }] },
      { type: 'figure', attrs: { id: 'f1', imageId: 'img1', caption: 'Porto', width: 80 } },
    ],
  },
};
// A long chapter for trying typing speed: 15,000 words, 100 footnotes, 50 citations.
chapters.c3 = {
  type: 'doc',
  content: Array.from({ length: 500 }, (_, i) => ({
    type: 'paragraph',
    attrs: { id: `big${i}` },
    content: [
      { type: 'text', text: Array.from({ length: 30 }, (_, w) => `parola${(i * 30 + w) % 997}`).join(' ') },
      ...(i % 5 === 0 ? [{ type: 'footnote', attrs: { id: `fn${i}`, text: `Nota ${i}` } }] : []),
      ...(i % 10 === 0 ? [{ type: 'cite', attrs: { id: `ci${i}`, sourceId: 's1', locator: '12' } }] : []),
    ],
  })),
};
host.notesIndexValue = {
  numbers: Object.fromEntries(Array.from({ length: 100 }, (_, k) => [`fn${k * 5}`, k + 1])),
  byChapter: {
    c3: Array.from({ length: 100 }, (_, k) => ({
      id: `fn${k * 5}`,
      kind: 'footnote' as const,
      number: k + 1,
      text: [{ text: `Nota ${k * 5}` }],
    })),
  },
  inline: {},
  noteStyle: false,
};
const stored: Array<[string, DocNode]> = [];

// The window's dialog actions, which the toolbar reaches through the action table, open this
// page's dialogs instead.
registerActions([
  { id: 'link', label: 'Link esterno', shortcut: { key: 'k' }, perform: () => host.openDialog({ name: 'link' }) },
  { id: 'xref', label: 'Rimando', perform: () => host.openDialog({ name: 'xref' }) },
  { id: 'cite', label: 'Cita', shortcut: { key: 'c', shift: true }, perform: () => host.openDialog({ name: 'cite', citeId: null }) },
]);

declare global {
  interface Window {
    __dev: { stored: typeof stored; host: typeof host; editor: typeof getActiveEditor; select(id: string): void };
  }
}

function Page() {
  const [chapterId, setChapterId] = useState('c1');
  const [dialog, setDialog] = useState<EditorDialog | null>(null);
  const [zoom, setZoom] = useState(1);
  useEffect(() => {
    host.openDialog = (d) => {
      host.dialogs.push(d);
      setDialog(d);
    };
    window.__dev = { stored, host, editor: getActiveEditor, select: setChapterId };
  }, []);
  const close = () => setDialog(null);
  return (
    <>
      <ChapterEditor
        host={host}
        chapterId={chapterId}
        content={chapters[chapterId]}
        lang="it"
        primaryLanguage
        frozen={false}
        locked={false}
        nativeSpellcheck={false}
        focusMode={false}
        zoom={zoom}
        onZoom={setZoom}
        onStore={(id, content) => {
          chapters[id] = content;
          stored.push([id, content]);
        }}
        scrollTarget={null}
        onScrollTargetHandled={() => {}}
      />
      {dialog?.name === 'link' && <LinkDialog host={host} onClose={close} />}
      {dialog?.name === 'video' && <VideoDialog onClose={close} />}
      {dialog?.name === 'xref' && <XrefDialog host={host} onClose={close} />}
    </>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
