import { afterEach, describe, expect, it } from 'vitest';
import { BridgeError, installTransport, invoke, isHost, listen, type HostTransport } from './bridge';
import { base64ToBytes, bytesToBase64 } from './base64';

afterEach(() => installTransport(undefined));

function fakeHost(
  answers: Record<string, (args: Record<string, unknown>) => unknown>,
): HostTransport & { emit(name: string, payload: unknown): void } {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  return {
    async invoke(cmd, args) {
      const answer = answers[cmd];
      if (!answer) throw `command \`${cmd}\` not found`;
      return answer(args);
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
    emit(name, payload) {
      for (const handler of listeners.get(name) ?? []) handler(payload);
    },
  };
}

describe('bridge', () => {
  it('reports "not available" cleanly outside the app', async () => {
    installTransport(null);
    expect(isHost()).toBe(false);
    const failure = await invoke('read_text_file', { path: '/x' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(BridgeError);
    expect((failure as BridgeError).code).toBe('unavailable');
    expect((failure as BridgeError).command).toBe('read_text_file');
    expect(listen('velmar://open-files', () => {})).toBeTypeOf('function');
  });

  it('passes arguments and answers through, and keeps the host error text', async () => {
    installTransport(fakeHost({ echo: (args) => args }));
    expect(isHost()).toBe(true);
    expect(await invoke('echo', { a: 1 })).toEqual({ a: 1 });
    const failure = (await invoke('missing').catch((e: unknown) => e)) as BridgeError;
    expect(failure.code).toBe('failed');
    expect(failure.message).toBe('command `missing` not found');
  });

  it('delivers events to every listener until they unsubscribe', () => {
    const host = fakeHost({});
    installTransport(host);
    const seen: unknown[] = [];
    const stopFirst = listen('velmar://model-progress', (p) => seen.push(['first', p]));
    listen('velmar://model-progress', (p) => seen.push(['second', p]));
    host.emit('velmar://model-progress', { loaded: 1 });
    stopFirst();
    host.emit('velmar://model-progress', { loaded: 2 });
    expect(seen).toEqual([
      ['first', { loaded: 1 }],
      ['second', { loaded: 1 }],
      ['second', { loaded: 2 }],
    ]);
  });
});

describe('base64', () => {
  it.each([
    ['', []],
    ['AA==', [0]],
    ['AAE=', [0, 1]],
    ['AAEC', [0, 1, 2]],
    ['/+8=', [255, 239]],
  ])('%s round-trips', (text, bytes) => {
    expect(Array.from(base64ToBytes(text))).toEqual(bytes);
    expect(bytesToBase64(new Uint8Array(bytes))).toBe(text);
  });

  it('round-trips large buffers with every byte value', () => {
    const bytes = new Uint8Array(300_000).map((_, i) => (i * 7) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
  });

  it.each(['A', 'AA=', 'A===', 'AA*=', 'AAAA AAAA', 'AA==AA=='])('rejects %j', (text) => {
    expect(() => base64ToBytes(text)).toThrow();
  });
});
