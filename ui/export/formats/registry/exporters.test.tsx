// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import JSZip from 'jszip';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TrialExportDialog } from '../../preview/TrialExportDialog';
import { sampleThesis } from '../../testing/sample';
import { withBibliography } from '../testing/fixtures';
import { formatExporters } from './exporters';

afterEach(cleanup);

function dialog(exporters: ReturnType<typeof formatExporters>) {
  const notify = vi.fn();
  const saveFile = vi.fn(async () => '/tmp/tesi');
  render(
    <TrialExportDialog
      thesis={sampleThesis()}
      frozen={false}
      exporters={exporters}
      onPreview={vi.fn()}
      onOpenTypography={vi.fn()}
      onQrModeChange={vi.fn()}
      onTranscriptAppendix={vi.fn()}
      notify={notify}
      onClose={vi.fn()}
      save={{ saveFile, writeFilesToFolder: vi.fn() }}
    />,
  );
  return { notify, saveFile };
}

interface Saved {
  defaultName: string;
  filters: Array<{ name: string; extensions: string[] }>;
  data: Uint8Array | string;
  mime: string;
}

describe('the five exporters in the trial export dialog', () => {
  it.each([
    ['LibreOffice', 'La città lenta.odt', 'OpenDocument', 'application/vnd.oasis.opendocument.text'],
    ['eBook', 'La città lenta.epub', 'EPUB', 'application/epub+zip'],
    ['Sito web', 'La città lenta.html', 'HTML', 'text/html'],
    ['Markdown', 'La città lenta.md', 'Markdown', 'text/markdown'],
    ['Solo testo', 'La città lenta.txt', 'Testo', 'text/plain'],
  ])('%s builds the whole file, then saves it', async (card, name, filter, mime) => {
    const { notify, saveFile } = dialog(formatExporters(withBibliography));
    fireEvent.click(screen.getByRole('button', { name: new RegExp(card) }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('Esportazione di prova completata', 'ok'), { timeout: 10_000 });
    const saved = (saveFile.mock.calls as unknown as Array<[Saved]>)[0][0];
    expect(saved.defaultName).toBe(name);
    expect(saved.filters).toEqual([{ name: filter, extensions: [name.split('.').pop()] }]);
    expect(saved.mime).toBe(mime);
    if (typeof saved.data === 'string') expect(saved.data).toMatch(/La città lenta|LA CITTÀ LENTA/);
    else {
      const zip = await JSZip.loadAsync(saved.data);
      expect(await zip.file('mimetype')!.async('string')).toBe(mime);
    }
  });

  it('reports a failure in the dialog and saves nothing', async () => {
    const broken = formatExporters({
      bibliography: () => {
        throw new Error('fonte illeggibile');
      },
    });
    for (const card of ['LibreOffice', 'eBook', 'Sito web', 'Markdown', 'Solo testo']) {
      const { notify, saveFile } = dialog(broken);
      fireEvent.click(screen.getByRole('button', { name: new RegExp(card) }));
      await waitFor(() => expect(notify).toHaveBeenCalledWith('Esportazione non riuscita: fonte illeggibile', 'error'));
      expect(saveFile).not.toHaveBeenCalled();
      cleanup();
    }
  });
});
