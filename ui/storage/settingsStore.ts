// Application settings: one flat object of the user and the computer, never part of a
// thesis. Stored by the host (protected at rest) or, in a browser, in local storage.

import { create } from 'zustand';
import { invoke, isHost } from '../bridge/bridge';
import { notify } from '../state/notices';
import { t } from '../text/i18n';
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
const browserSetAsideKey = 'velmar.appSettings.unreadable';

export interface SettingsState {
  settings: Settings;
  loaded: boolean;
  /**
   * Why the stored settings could not be read, while they cannot: changes then stay in
   * memory and the stored file is left untouched until the user retries or starts afresh.
   */
  unreadable: string | null;
}

export const useSettings = create<SettingsState>()(() => ({
  settings: defaultSettings(),
  loaded: false,
  unreadable: null,
}));

/** The stored object, or null when the text is not a JSON object. */
function parseStored(text: string): Record<string, unknown> | null {
  try {
    const stored: unknown = JSON.parse(text);
    return typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The defaults overlaid by a stored text; an unreadable text counts as nothing stored. */
export function settingsFromText(text: string | null | undefined): Settings {
  return { ...defaultSettings(), ...(text ? parseStored(text) : null) };
}

type StoredSettings = { text: string | null } | { failure: string };

async function readStored(): Promise<StoredSettings> {
  if (!isHost()) return { text: readLocal(browserKey) };
  try {
    return { text: await invoke<string | null>('settings_read') };
  } catch (error) {
    return { failure: error instanceof Error ? error.message : String(error) };
  }
}

// Changes made while the stored settings cannot be read, laid over them once they can.
let heldPatch: Partial<Settings> = {};

/**
 * Reads the stored settings and installs them over the defaults. Settings that exist but
 * cannot be read (damaged, or sealed with a key the key store does not give now) leave
 * the defaults in place and mark the store unreadable, so no change overwrites them.
 */
export async function loadSettings(): Promise<Settings> {
  if (useSettings.getState().unreadable === null) heldPatch = {};
  const stored = await readStored();
  const object = 'failure' in stored ? null : stored.text ? parseStored(stored.text) : {};
  if (object === null) {
    const reason = 'failure' in stored ? stored.failure : t('Il file delle impostazioni è danneggiato.');
    const settings = { ...defaultSettings(), ...heldPatch };
    const first = useSettings.getState().unreadable === null;
    useSettings.setState({ settings, loaded: true, unreadable: reason });
    if (first)
      notify(
        t(
          'Le impostazioni salvate non si possono leggere: le modifiche non saranno salvate finché non scegli cosa fare in «Impostazioni dell’app».',
        ),
        'error',
      );
    return settings;
  }
  const settings: Settings = { ...defaultSettings(), ...object, ...heldPatch };
  const held = Object.keys(heldPatch).length > 0;
  heldPatch = {};
  useSettings.setState({ settings, loaded: true, unreadable: null });
  if (held) await persist(settings);
  return settings;
}

/**
 * Keeps the unreadable stored settings under another name (the host answers it) and
 * stores the settings now in use in their place.
 */
export async function startAfreshSettings(): Promise<string | null> {
  let keptAs: string | null = null;
  if (isHost()) keptAs = await invoke<string | null>('settings_set_aside');
  else {
    const text = readLocal(browserKey);
    if (text !== null && writeLocal(browserSetAsideKey, text)) keptAs = browserSetAsideKey;
  }
  heldPatch = {};
  useSettings.setState({ unreadable: null });
  await persist(getSettings());
  return keptAs;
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
 * result and writes the whole object. Answers once the write has been attempted. While
 * the stored settings cannot be read the change stays in memory only.
 */
export function updateSettings(patch: Partial<Settings>): Promise<void> {
  const settings = { ...useSettings.getState().settings, ...patch };
  useSettings.setState({ settings });
  if (useSettings.getState().unreadable !== null) {
    heldPatch = { ...heldPatch, ...patch };
    return Promise.resolve();
  }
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
