// The one module through which the web UI reaches the host. Everything else imports
// `invoke`, `listen` and `isHost` from here; tests install their own transport.

/** What the host injects into the app's top frame (see the host's page script). */
export interface HostTransport {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Calls a byte command: the body goes to the host as raw bytes, the answer's bytes come back. */
  sendBytes?(cmd: string, args: Record<string, unknown>, body?: Blob | Uint8Array): Promise<Uint8Array>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  readonly automation?: boolean;
  readonly bench?: boolean;
  readonly receivedEvents?: ReadonlyArray<{ event: string; payload: unknown }>;
}

declare global {
  interface Window {
    __velmarHost?: HostTransport;
  }
}

export type BridgeErrorCode = 'unavailable' | 'failed';

/** A host command that failed: `message` is the host's error text, unchanged. */
export class BridgeError extends Error {
  constructor(
    readonly code: BridgeErrorCode,
    readonly command: string,
    message: string,
  ) {
    super(message);
    this.name = 'BridgeError';
  }
}

let installed: HostTransport | null | undefined;

function transport(): HostTransport | null {
  if (installed !== undefined) return installed;
  return typeof window !== 'undefined' && window.__velmarHost ? window.__velmarHost : null;
}

/** Replaces the transport (tests); `undefined` restores the real one. */
export function installTransport(replacement: HostTransport | null | undefined): void {
  installed = replacement;
}

/** True inside the desktop app, false in a plain browser. */
export function isHost(): boolean {
  return transport() !== null;
}

/** True when the host carries large values as raw bytes (`invokeBytes`). */
export function hasByteTransport(): boolean {
  return typeof transport()?.sendBytes === 'function';
}

/** True when the app was started to measure its start-up. */
export function isBench(): boolean {
  return transport()?.bench === true;
}

/** True when the app was started for end-to-end control. */
export function isAutomation(): boolean {
  return transport()?.automation === true;
}

/**
 * Calls a host command. Resolves with its JSON answer; rejects with a BridgeError whose
 * message is the host's error text, or with code `unavailable` in a plain browser.
 */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = transport();
  if (!host) throw new BridgeError('unavailable', cmd, `comando "${cmd}" non disponibile fuori dall'app`);
  try {
    return (await host.invoke(cmd, args)) as T;
  } catch (error) {
    const text = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
    throw new BridgeError('failed', cmd, text);
  }
}

/**
 * Calls a host command that carries a large value as raw bytes (file contents, the safety
 * copy) instead of Base64 inside JSON. Resolves with the answer's bytes; rejects like
 * `invoke`.
 */
export async function invokeBytes(cmd: string, args: Record<string, unknown> = {}, body?: Blob | Uint8Array): Promise<Uint8Array> {
  const host = transport();
  if (!host?.sendBytes) throw new BridgeError('unavailable', cmd, `comando "${cmd}" non disponibile fuori dall'app`);
  try {
    return await host.sendBytes(cmd, args, body);
  } catch (error) {
    const text = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
    throw new BridgeError('failed', cmd, text);
  }
}

/** Subscribes to a host event; answers the function that unsubscribes. No-op in a browser. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  const host = transport();
  if (!host) return () => {};
  return host.listen(event, handler as (payload: unknown) => void);
}

/** Every host event received so far, in order (automation mode only). */
export function receivedEvents(): ReadonlyArray<{ event: string; payload: unknown }> {
  return transport()?.receivedEvents ?? [];
}
