import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { newThesis } from '../model/thesis';
import { initialThesisState, useThesis } from '../state/thesisStore';
import {
  chooseBackupFolder,
  defaultSettings,
  getSettings,
  loadSettings,
  setAutoBackup,
  startAfreshSettings,
  updateSettings,
  useSettings,
} from './settingsStore';
import { FakeHost } from './testing/fakeHost';
import { installMemoryStorage, type MemoryStorage } from './testing/memoryStorage';
import { nextTheme, readTheme, rememberPaperColor } from './theme';

let host: FakeHost;
let storage: MemoryStorage;

beforeEach(() => {
  host = new FakeHost();
  storage = installMemoryStorage();
  useSettings.setState({ settings: defaultSettings(), loaded: false, unreadable: null });
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  installTransport(undefined);
  vi.restoreAllMocks();
});

describe('settings inside the host', () => {
  beforeEach(() => installTransport(host));

  it('lays the stored object over the defaults and keeps unknown keys through updates', async () => {
    host.settings = JSON.stringify({ deeplKey: 'k', ttsVoices: { it: 'Alice', en: 'Bob' }, futureKey: 7 });
    expect(getSettings().sttServerModel).toBe('whisper-1');
    await loadSettings();
    expect(useSettings.getState().loaded).toBe(true);
    expect(getSettings()).toMatchObject({ deeplKey: 'k', sttServerModel: 'whisper-1', futureKey: 7 });
    await updateSettings({ ttsVoices: { de: 'Hans' } });
    const written = JSON.parse(host.settings!);
    expect(written.ttsVoices).toEqual({ de: 'Hans' });
    expect(written.futureKey).toBe(7);
    expect(written.microsoftRegion).toBe('westeurope');
  });

  it.each([
    ['corrupt text', 'nicht json'],
    ['an array', '[1]'],
    ['nothing stored', null],
  ])('starts from the defaults with %s', async (_name, text) => {
    host.settings = text;
    await loadSettings();
    expect(getSettings()).toEqual(defaultSettings());
  });

  it('starts from the defaults when reading fails', async () => {
    host.failures.set('settings_read', 'Decryption failed');
    await loadSettings();
    expect(getSettings()).toEqual(defaultSettings());
  });

  describe('stored settings that cannot be read', () => {
    const sealed = 'velmar-protected-settings/1 secret-service QUJD\n';
    it.each([
      ['the key store cannot give the key', sealed, 'settings.json cannot be unprotected: the Secret Service did not answer'],
      ['corrupt text', '{"deeplKey": "k",', 'Il file delle impostazioni è danneggiato.'],
      ['an array', '[1]', 'Il file delle impostazioni è danneggiato.'],
    ])('are never written over when %s', async (_name, stored, reason) => {
      if (stored === sealed) host.failures.set('settings_read', reason);
      host.settings = stored;
      await loadSettings();
      expect(useSettings.getState().unreadable).toBe(reason);
      expect(getSettings()).toEqual(defaultSettings());
      await updateSettings({ ltUser: 'ada' });
      expect(getSettings().ltUser).toBe('ada');
      expect(host.callsOf('settings_write')).toEqual([]);
      expect(host.settings).toBe(stored);
    });

    it('take the changes made meanwhile once a retry can read them', async () => {
      host.settings = JSON.stringify({ deeplKey: 'k', ltUser: 'old' });
      host.failures.set('settings_read', 'the Secret Service did not answer within 8000 ms');
      await loadSettings();
      await updateSettings({ ltUser: 'ada' });
      host.failures.delete('settings_read');
      await loadSettings();
      expect(useSettings.getState().unreadable).toBeNull();
      expect(getSettings()).toMatchObject({ deeplKey: 'k', ltUser: 'ada' });
      expect(JSON.parse(host.settings)).toMatchObject({ deeplKey: 'k', ltUser: 'ada' });
    });

    it('are kept aside when the user starts afresh, and later changes are written', async () => {
      host.settings = 'garbage';
      await loadSettings();
      await updateSettings({ ltUser: 'ada' });
      expect(await startAfreshSettings()).toBe('settings.unreadable-1.json');
      expect(host.settingsSetAside.get('settings.unreadable-1.json')).toBe('garbage');
      expect(JSON.parse(host.settings!).ltUser).toBe('ada');
      await updateSettings({ ltKey: 'b' });
      expect(JSON.parse(host.settings!)).toMatchObject({ ltUser: 'ada', ltKey: 'b' });
      expect(useSettings.getState().unreadable).toBeNull();
    });
  });

  it('writes every update in order, each with the whole object, and keeps a failed one in memory', async () => {
    const first = updateSettings({ ltUser: 'a' });
    const second = updateSettings({ ltKey: 'b' });
    await Promise.all([first, second]);
    const writes = host.callsOf('settings_write').map((call) => JSON.parse(call.args.contents as string));
    expect(writes.map((w) => [w.ltUser, w.ltKey])).toEqual([
      ['a', ''],
      ['a', 'b'],
    ]);
    host.failures.set('settings_write', 'disk full');
    await updateSettings({ ltUser: 'c' });
    expect(getSettings().ltUser).toBe('c');
  });

  it('never makes the thesis dirty', async () => {
    useThesis.setState(initialThesisState);
    useThesis.getState().load(newThesis(), null);
    await updateSettings({ checkUpdates: false });
    expect(useThesis.getState().dirty).toBe(false);
  });

  it('switches automatic backup on with a folder and keeps it off without one', async () => {
    await setAutoBackup(true);
    expect(getSettings().autoBackup).toBe(false);
    await chooseBackupFolder('/home/ada/Dropbox');
    expect(getSettings()).toMatchObject({ backupFolder: '/home/ada/Dropbox', autoBackup: true });
  });
});

describe('settings and preferences in a browser', () => {
  it('persist under velmar.appSettings', async () => {
    await updateSettings({ groqKey: 'g' });
    expect(JSON.parse(storage.getItem('velmar.appSettings')!).groqKey).toBe('g');
    useSettings.setState({ settings: defaultSettings(), loaded: false, unreadable: null });
    await loadSettings();
    expect(getSettings().groqKey).toBe('g');
  });

  it('keep a damaged stored text until the user starts afresh', async () => {
    storage.setItem('velmar.appSettings', '{"groqKey": "g"');
    await loadSettings();
    await updateSettings({ groqKey: 'new' });
    expect(storage.getItem('velmar.appSettings')).toBe('{"groqKey": "g"');
    expect(await startAfreshSettings()).toBe('velmar.appSettings.unreadable');
    expect(storage.getItem('velmar.appSettings.unreadable')).toBe('{"groqKey": "g"');
    expect(JSON.parse(storage.getItem('velmar.appSettings')!).groqKey).toBe('new');
  });

  it('reads the theme with a fallback and cycles it', () => {
    expect(readTheme()).toBe('system');
    storage.setItem('velmar.theme', 'purple');
    expect(readTheme()).toBe('system');
    expect([nextTheme('system'), nextTheme('light'), nextTheme('dark')]).toEqual(['light', 'dark', 'system']);
  });

  it('keeps the 10 most recent paper colours, most recent first, without repeats', () => {
    for (let i = 0; i < 12; i++) rememberPaperColor(`#00000${i % 10}`);
    const colors = rememberPaperColor('#000005');
    expect(colors).toHaveLength(10);
    expect(colors[0]).toBe('#000005');
    expect(new Set(colors).size).toBe(10);
  });
});
