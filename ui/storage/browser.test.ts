// @vitest-environment jsdom
// Storage in a plain browser: downloads instead of files, local storage instead of the host.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { newThesis } from '../model/thesis';
import { useNotices } from '../state/notices';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { installMemoryStorage, type MemoryStorage } from './testing/memoryStorage';
import { applyTheme } from './theme';
import { autosaveLoad, autosaveWrite, runAutosave, saveThesis } from './thesisFiles';

let storage: MemoryStorage;
let downloads: Array<{ name: string; blob: Blob }>;

beforeEach(() => {
  installTransport(null);
  storage = installMemoryStorage();
  useThesis.setState(initialThesisState);
  downloads = [];
  const blobs = new Map<string, Blob>();
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:test/${blobs.size}`;
    blobs.set(url, blob);
    return url;
  };
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push({ name: this.download, blob: blobs.get(this.href)! });
  });
});
afterEach(() => {
  installTransport(undefined);
  vi.restoreAllMocks();
});

describe('in a browser', () => {
  it('saving downloads the thesis file and leaves no file path', async () => {
    useThesis.getState().load(newThesis({ title: 'La mia tesi' }), null);
    useThesis.getState().updateMeta({ author: 'Ada' });
    expect(await saveThesis()).toBe(true);
    expect(downloads.map((d) => d.name)).toEqual(['La-mia-tesi.velmar']);
    expect(downloads[0].blob.type).toBe('application/json');
    expect(JSON.parse(await downloads[0].blob.text()).meta.author).toBe('Ada');
    expect(useThesis.getState()).toMatchObject({ filePath: null, dirty: false });
    expect(useNotices.getState().toast).toMatchObject({ text: 'File della tesi scaricato' });
  });

  it('keeps the safety copy in local storage and ignores a full storage', async () => {
    useThesis.getState().load(newThesis({ title: 'Copia' }), null);
    useThesis.getState().updateMeta({ author: 'Ada' });
    await runAutosave();
    expect((await autosaveLoad())!.meta.author).toBe('Ada');
    expect(useThesis.getState().dirty).toBe(true);
    storage.quota = 100;
    await expect(autosaveWrite(useThesis.getState().project!, null, null)).resolves.toBeTypeOf('string');
  });

  it('applies the theme to the root element and stores it', () => {
    applyTheme('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    applyTheme('system');
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
    expect(storage.getItem('velmar.theme')).toBe('system');
  });
});
