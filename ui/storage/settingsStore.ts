// Application settings: one flat object of the user and the computer, never part of a
// thesis. Stored by the host (protected at rest) or, in a browser, in local storage.

import { create } from 'zustand';
import { invoke, isHost } from '../bridge/bridge';
import { readLocal, writeLocal } from './localstore';

export interface Settings {
  deeplKey: string;
  microsoftKey: string;
  microsoftRegion: string;
  googleKey: string;
  mymemoryEmail: string;
  anthropicKey: string;
  openaiBaseUrl: string;
  openaiKey: string;
  openaiModel: string;
  assistantAi: 'auto' | 'claude' | 'openai' | 'off';
  realtimeSuggestions: boolean;
  spellcheck: 'languagetool' | 'dictionaries' | 'native' | 'off';
  ltServer: string;
  ltUser: string;
  ltKey: string;
  personalWords: string[];
  customDicts: unknown[];
  highlightRepetitions: boolean;
  ttsEngine: 'system' | 'openai';
  ttsGender: 'female' | 'male';
  ttsVoices: Record<string, string>;
  ttsRate: number;
  ttsPitch: number;
  ttsOpenaiVoice: string;
  sttEngine: 'auto' | 'groq' | 'openai' | 'system';
  groqKey: string;
  openaiAudioKey: string;
  transcribeEngine: 'whisper-local' | 'groq' | 'assemblyai' | 'deepgram' | 'server' | 'openai';
  whisperModel: string;
  assemblyaiKey: string;
  deepgramKey: string;
  sttServerUrl: string;
  sttServerKey: string;
  sttServerModel: string;
  backupFolder: string;
  autoBackup: boolean;
  googleRefreshToken: string;
  googleAccount: string;
  googleScopes: string;
  googleClientId: string;
  googleClientSecret: string;
  checkUpdates: boolean;
  updateSkipped: string;
  updateCheckedAt: number;
  /** Keys written by other versions are kept as they are. */
  [key: string]: unknown;
}

export function defaultSettings(): Settings {
  return {
    deeplKey: '',
    microsoftKey: '',
    microsoftRegion: 'westeurope',
    googleKey: '',
    mymemoryEmail: '',
    anthropicKey: '',
    openaiBaseUrl: 'https://api.openai.com/v1',
    openaiKey: '',
    openaiModel: '',
    assistantAi: 'auto',
    realtimeSuggestions: true,
    spellcheck: 'languagetool',
    ltServer: 'https://api.languagetool.org',
    ltUser: '',
    ltKey: '',
    personalWords: [],
    customDicts: [],
    highlightRepetitions: true,
    ttsEngine: 'system',
    ttsGender: 'female',
    ttsVoices: {},
    ttsRate: 1,
    ttsPitch: 1,
    ttsOpenaiVoice: 'nova',
    sttEngine: 'auto',
    groqKey: '',
    openaiAudioKey: '',
    transcribeEngine: 'groq',
    whisperModel: 'base',
    assemblyaiKey: '',
    deepgramKey: '',
    sttServerUrl: 'http://127.0.0.1:8080/v1',
    sttServerKey: '',
    sttServerModel: 'whisper-1',
    backupFolder: '',
    autoBackup: false,
    googleRefreshToken: '',
    googleAccount: '',
    googleScopes: '',
    googleClientId: '',
    googleClientSecret: '',
    checkUpdates: true,
    updateSkipped: '',
    updateCheckedAt: 0,
  };
}

/** Settings that hold credentials: never logged, never in a thesis, shown masked. */
export const credentialKeys = [
  'deeplKey',
  'microsoftKey',
  'googleKey',
  'anthropicKey',
  'openaiKey',
  'ltKey',
  'groqKey',
  'openaiAudioKey',
  'assemblyaiKey',
  'deepgramKey',
  'sttServerKey',
  'googleRefreshToken',
  'googleClientSecret',
] as const satisfies ReadonlyArray<keyof Settings>;

const browserKey = 'velmar.appSettings';

export interface SettingsState {
  settings: Settings;
  loaded: boolean;
}

export const useSettings = create<SettingsState>()(() => ({ settings: defaultSettings(), loaded: false }));

/** The defaults overlaid by a stored text; an unreadable text counts as nothing stored. */
export function settingsFromText(text: string | null | undefined): Settings {
  let stored: unknown = {};
  if (text) {
    try {
      stored = JSON.parse(text);
    } catch {
      stored = {};
    }
  }
  const object = typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? stored : {};
  return { ...defaultSettings(), ...object };
}

async function readStoredText(): Promise<string | null> {
  if (!isHost()) return readLocal(browserKey);
  try {
    return await invoke<string | null>('settings_read');
  } catch {
    return null;
  }
}

/** Reads the stored settings and installs them over the defaults. */
export async function loadSettings(): Promise<Settings> {
  const settings = settingsFromText(await readStoredText());
  useSettings.setState({ settings, loaded: true });
  return settings;
}

// Writes go out in the order of the updates; each holds the whole object.
let writeChain: Promise<void> = Promise.resolve();

function persist(settings: Settings): Promise<void> {
  const contents = JSON.stringify(settings);
  writeChain = writeChain.then(async () => {
    try {
      if (isHost()) await invoke('settings_write', { contents });
      else if (!writeLocal(browserKey, contents)) throw new Error('archivio locale non disponibile');
    } catch (error) {
      // The message is the host's error text; the settings themselves are never logged.
      console.warn('Impostazioni non salvate:', error instanceof Error ? error.message : String(error));
    }
  });
  return writeChain;
}

/**
 * Merges a patch one level deep (an object-valued key is replaced whole), installs the
 * result and writes the whole object. Answers once the write has been attempted.
 */
export function updateSettings(patch: Partial<Settings>): Promise<void> {
  const settings = { ...useSettings.getState().settings, ...patch };
  useSettings.setState({ settings });
  return persist(settings);
}

/** The current settings, without subscribing. */
export function getSettings(): Settings {
  return useSettings.getState().settings;
}

/** Chooses the backup folder, which switches automatic backup on. */
export function chooseBackupFolder(folder: string): Promise<void> {
  return updateSettings({ backupFolder: folder, autoBackup: folder !== '' });
}

/** Switches automatic backup; it stays off while no folder is chosen. */
export function setAutoBackup(on: boolean): Promise<void> {
  return updateSettings({ autoBackup: on && getSettings().backupFolder !== '' });
}
