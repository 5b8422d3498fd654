import type { EditorHost, EditorNotesIndex, EditorOutline, ToastKind, EditorDialog } from './types';
import type { ImageRecord, Note, Resource } from '../model/types';

// An in-memory editor host for tests and the development page.

export interface MemoryHost extends EditorHost {
  images: ImageRecord[];
  notes: Note[];
  resourceList: Resource[];
  outlineValue: EditorOutline;
  notesIndexValue: EditorNotesIndex;
  toasts: Array<{ text: string; kind: ToastKind }>;
  dialogs: EditorDialog[];
  navigations: string[];
  /** Replaces data and tells subscribers. */
  change(patch: Partial<Pick<MemoryHost, 'images' | 'notes' | 'resourceList' | 'outlineValue' | 'notesIndexValue'>>): void;
}

export function memoryHost(): MemoryHost {
  const listeners = new Set<() => void>();
  let added = 0;
  const host: MemoryHost = {
    images: [],
    notes: [],
    resourceList: [],
    outlineValue: { targets: {}, list: [] },
    notesIndexValue: { numbers: {}, byChapter: {}, inline: {}, noteStyle: false },
    toasts: [],
    dialogs: [],
    navigations: [],
    change(patch) {
      Object.assign(host, patch);
      listeners.forEach((listener) => listener());
    },
    image: (id) => host.images.find((image) => image.id === id),
    addImageFile: async (file) => {
      const image: ImageRecord = {
        id: `img${++added}`,
        addedAt: Date.now(),
        name: file.name.replace(/\.[^.]*$/, '') || 'Immagine',
        src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=',
        width: 1,
        height: 1,
        license: 'unknown',
        author: '',
        sourceUrl: '',
        licenseUrl: '',
        licenseVerified: false,
      };
      host.images = [image, ...host.images];
      return image;
    },
    note: (id) => host.notes.find((note) => note.id === id),
    markNoteUsed: (id) => {
      host.notes = host.notes.map((note) => (note.id === id ? { ...note, used: true } : note));
    },
    resource: (id) => host.resourceList.find((resource) => resource.id === id),
    resources: () => host.resourceList,
    outline: () => host.outlineValue,
    notesIndex: () => host.notesIndexValue,
    attachmentPage: () => null,
    surveyReport: () => ({ kind: 'missing' }),
    sourceExists: () => true,
    notify: (text, kind = 'ok') => {
      host.toasts.push({ text, kind });
    },
    openDialog: (dialog) => {
      host.dialogs.push(dialog);
    },
    openImagesPanel: () => {},
    navigateTo: (id) => {
      host.navigations.push(id);
    },
    paperColor: () => '#FBF7EC',
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return host;
}
