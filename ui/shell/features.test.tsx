// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PreviewRequest } from '../export/preview/PrintDialog';
import type { PrintPreviewProps } from '../export/preview/PrintPreview';
import { newThesis } from '../model/thesis';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { PrintFeature } from './features';

// The dialogs ask for a preview at once; the preview only hands its props to the test.
const request: PreviewRequest = { title: 'Stampa', languages: ['it'], selection: null, pdfaFirst: true };
let preview: PrintPreviewProps | null = null;
vi.mock('../export/preview/PrintDialog', () => ({
  PrintDialog: ({ onPreview }: { onPreview(r: PreviewRequest): void }) => (
    <button type="button" onClick={() => onPreview(request)}>
      anteprima
    </button>
  ),
}));
vi.mock('../export/preview/TrialExportDialog', () => ({
  TrialExportDialog: ({ onPreview }: { onPreview(r: PreviewRequest): void }) => (
    <button type="button" onClick={() => onPreview(request)}>
      anteprima
    </button>
  ),
}));
vi.mock('../export/preview/PrintPreview', () => ({
  PrintPreview: (props: PrintPreviewProps) => {
    preview = props;
    return null;
  },
}));

const store = () => useThesis.getState();

beforeEach(() => {
  useThesis.setState(initialThesisState);
  preview = null;
});
afterEach(cleanup);

/** Opens the dialog, asks for the preview and saves a PDF/A from it. */
function saveTrialPdfa(trial: boolean): void {
  const view = render(<PrintFeature trial={trial} />);
  act(() => view.getByText('anteprima').click());
  expect(preview).not.toBeNull();
  act(() => preview!.onPdfaSaved?.('/tesi (PDF-A).pdf', 'it'));
}

describe('printing and trial exports change nothing in the thesis', () => {
  it.each([
    ['print', false],
    ['trial export', true],
  ])('a PDF/A saved from the %s preview records no export and leaves the thesis saved', (_name, trial) => {
    store().load(newThesis({ title: 'T' }), '/t.velmar');
    const before = store().project;
    saveTrialPdfa(trial);
    expect(store().project).toBe(before);
    expect(store().project!.stats.exports).toEqual([]);
    expect(store().dirty).toBe(false);
  });

  it.each([
    ['print', false],
    ['trial export', true],
  ])('a PDF/A saved from the %s preview leaves a frozen thesis as it was', (_name, trial) => {
    store().load(newThesis({ title: 'T' }), '/t.velmar');
    store().freeze({ at: Date.now(), salt: 's', pinHash: 'p' });
    store().markSaved();
    const frozen = store().project;
    saveTrialPdfa(trial);
    expect(store().project).toBe(frozen);
    expect(store().project!.stats.exports.map((e) => e.format)).toEqual(['tipografia']);
    expect(store().dirty).toBe(false);
  });
});
