import { describe, expect, it } from 'vitest';
import { addDictionaryFromUrl, downloadDictionaryFiles, rawFileAddress, type Fetcher } from './download';
import type { DictionaryRecord } from './records';

describe('raw file addresses', () => {
  it.each([
    [
      'https://github.com/wooorm/dictionaries/blob/main/dictionaries/it/index.dic',
      'https://raw.githubusercontent.com/wooorm/dictionaries/main/dictionaries/it/index.dic',
    ],
    ['https://github.com/o/r/blob/main/a%20b/x.aff?plain=1#L3', 'https://raw.githubusercontent.com/o/r/main/a%20b/x.aff'],
    ['https://gitlab.com/o/r/-/blob/main/it.dic', 'https://gitlab.com/o/r/-/raw/main/it.dic'],
    ['https://git.example.org/o/r/blob/main/it.dic', 'https://git.example.org/o/r/raw/main/it.dic'],
    ['https://raw.githubusercontent.com/o/r/main/it.dic', 'https://raw.githubusercontent.com/o/r/main/it.dic'],
    ['https://github.com/o/r', 'https://github.com/o/r'],
  ])('%s', (page, raw) => {
    expect(rawFileAddress(page)).toBe(raw);
  });
});

/** A fetcher answering from a table of addresses; others get 404. */
function fakeFetcher(files: Record<string, string>): Fetcher & { asked: string[] } {
  const asked: string[] = [];
  const fetcher = async (url: string) => {
    asked.push(url);
    const body = files[url];
    return {
      ok: body !== undefined,
      status: body === undefined ? 404 : 200,
      arrayBuffer: async () => new TextEncoder().encode(body ?? '').buffer as ArrayBuffer,
    };
  };
  return Object.assign(fetcher, { asked });
}

const RAW = 'https://raw.githubusercontent.com/o/r/main/dictionaries/it';

describe('downloading dictionaries', () => {
  it('downloads the raw file of a file page and its companion, named after the folder of an index file', async () => {
    const fetcher = fakeFetcher({ [`${RAW}/index.aff`]: 'SFX S Y 1\nSFX S 0 s .\n', [`${RAW}/index.dic`]: '1\ncasa/S\n' });
    const page = ' https://github.com/o/r/blob/main/dictionaries/it/index.aff ';
    const records: DictionaryRecord[] = [];
    const created = await addDictionaryFromUrl(
      page,
      { language: 'it', kind: 'auto' },
      {
        fetcher,
        store: { writePayload: async () => {}, appendRecord: async (r) => void records.push(r) },
      },
    );
    expect(fetcher.asked).toEqual([`${RAW}/index.aff`, `${RAW}/index.dic`]);
    expect(created).toEqual(records);
    expect(created[0]).toMatchObject({ name: 'it', format: 'hunspell', count: 1, source: page.trim() });
  });

  it('ignores a companion that cannot be downloaded', async () => {
    const fetcher = fakeFetcher({ [`${RAW}/nomi.dic`]: 'Velmar\n' });
    const { files, name } = await downloadDictionaryFiles(`${RAW}/nomi.dic`, fetcher);
    expect(files.map((f) => f.name)).toEqual(['nomi.dic']);
    expect(name).toBeUndefined();
  });

  it.each([
    ['ftp://example.org/it.dic', 'Inserisci un indirizzo che inizia con https://'],
    ['it.dic', 'Inserisci un indirizzo che inizia con https://'],
    [`${RAW}/missing.txt`, 'HTTP 404'],
  ])('refuses %s', async (address, message) => {
    await expect(downloadDictionaryFiles(address, fakeFetcher({}))).rejects.toThrow(message);
  });

  it('names a file from an address without a file name "dizionario"', async () => {
    const fetcher = fakeFetcher({ 'https://example.org/': 'Velmar\n' });
    const { files } = await downloadDictionaryFiles('https://example.org/', fetcher);
    expect(files[0].name).toBe('dizionario');
  });
});
