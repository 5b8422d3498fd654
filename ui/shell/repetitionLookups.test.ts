import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installTransport, type HostTransport } from '../bridge/bridge';
import { clearDictionaryCache, importDictionaryFiles } from '../spelling/dictionaries/library';
import { defaultSettings, useSettings } from '../storage/settingsStore';
import { repetitionLookups } from './repetitionLookups';

/** The host's dictionary store over a map. */
class StoreHost implements HostTransport {
  readonly files = new Map<string, string>();
  listen() {
    return () => {};
  }
  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    if (cmd === 'dict_read') return this.files.get(String(args.id)) ?? null;
    if (cmd === 'dict_write') return void this.files.set(String(args.id), String(args.contents));
    if (cmd === 'settings_write') return null;
    throw `unknown command ${cmd}`;
  }
}

const file = (name: string, body: string) => ({ name, bytes: new TextEncoder().encode(body) });

beforeEach(() => {
  installTransport(new StoreHost());
  clearDictionaryCache();
  useSettings.setState({ settings: defaultSettings(), loaded: true });
});
afterEach(() => {
  installTransport(undefined);
  useSettings.setState({ settings: defaultSettings(), loaded: false });
});

describe('alternatives for a repeated word', () => {
  it('come from every thesaurus of the language, whatever the case of the word', async () => {
    await importDictionaryFiles([file('th_it.dat', 'UTF-8\nanalisi|1\n(s.)|esame|studio\n')], { language: 'it', kind: 'thesaurus' });
    await importDictionaryFiles([file('sinonimi.txt', 'Analisi;indagine|verifica;\n')], { language: 'it', kind: 'thesaurus' });
    await importDictionaryFiles([file('en.txt', 'analysis;study;\n')], { language: 'en', kind: 'thesaurus' });
    expect(await repetitionLookups.synonyms('ANALISI', 'it')).toEqual(['esame', 'studio', 'indagine', 'verifica']);
    expect(await repetitionLookups.synonyms('metodo', 'it')).toEqual([]);
    expect(repetitionLookups.ai()).toBeNull();
  });
});
