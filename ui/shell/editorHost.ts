// The editor's view of the open thesis and the main window, backed by the project store.
import type { EditorHost } from '../editor/types';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { paperColor } from '../export/paper';
import { togglePanel } from './actions';
import { addImageFile } from '../import/library';
import { imageCredit } from '../import/licences';

const state = () => useThesis.getState();

export const storeEditorHost: EditorHost = {
  image: (id) => state().project?.images.find((image) => image.id === id),
  addImageFile: (file) => addImageFile(file),
  imageCredit: (image) => imageCredit(image),
  note: (id) => state().project?.notes.find((note) => note.id === id),
  markNoteUsed: (id) => state().updateNote(id, { used: true }),
  resource: (id) => state().project?.resources.find((resource) => resource.id === id),
  resources: () => state().project?.resources ?? [],
  outline: () => state().outline,
  notesIndex: () => state().notesIndex,
  attachmentPage(attachmentId, page) {
    const attachment = state().project?.attachments.find((a) => a.id === attachmentId);
    const image = attachment?.pageImages[page - 1];
    return image ? { src: image.src, w: image.w, h: image.h } : null;
  },
  surveyReport(surveyId) {
    const survey = state().project?.surveys.find((s) => s.id === surveyId);
    if (!survey) return { kind: 'missing' };
    return { kind: 'empty', title: String(survey.title ?? '') };
  },
  sourceExists: (sourceId) => state().project?.sources.some((source) => source.id === sourceId) ?? false,
  notify: (text, kind) => notify(text, kind),
  openDialog(dialog) {
    switch (dialog.name) {
      case 'cite':
        useWindow.getState().openDialog('cite', dialog.citeId ? { citeId: dialog.citeId } : undefined);
        break;
      case 'imageEdit':
        useWindow.getState().openDialog('imageEdit', { imageId: dialog.imageId });
        break;
      case 'survey':
        useWindow.getState().openDialog('surveys', { surveyId: dialog.surveyId });
        break;
      case 'settings':
        useWindow.getState().openDialog('settings', { tab: dialog.tab });
        break;
      default:
        useWindow.getState().openDialog(dialog.name);
    }
  },
  openImagesPanel: () => {
    if (useWindow.getState().panel !== 'images') togglePanel('images');
  },
  navigateTo: (targetId) => useWindow.getState().navigateTo(targetId),
  paperColor: () => {
    const layout = state().project?.layout;
    return layout ? paperColor(layout) : '#FFFFFF';
  },
  subscribe(listener) {
    return useThesis.subscribe((now, before) => {
      if (
        now.outline !== before.outline ||
        now.notesIndex !== before.notesIndex ||
        now.project?.images !== before.project?.images ||
        now.project?.notes !== before.project?.notes ||
        now.project?.resources !== before.project?.resources ||
        now.project?.sources !== before.project?.sources ||
        now.project?.attachments !== before.project?.attachments ||
        now.project?.surveys !== before.project?.surveys
      )
        listener();
    });
  },
};
