// The page's side of the speller worker: requests with ids, answers matched back to them,
// errors passed back as errors. A worker that fails to start or dies fails its open requests;
// the next request starts a new one, up to a few times, and those listening are told so that
// they load their dictionaries again.

import type { ReplyMessage, RequestMessage, SpellerAnswers, SpellerRequest } from './spellermessages';

/** What the client needs of a worker. */
export interface SpellerPort {
  postMessage(message: RequestMessage): void;
  onmessage: ((event: { data: ReplyMessage }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  terminate(): void;
}

export const WORKER_FAILED = 'Il correttore ortografico si è interrotto';

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

export class SpellerClient {
  private readonly pending = new Map<number, Pending>();
  private next = 1;
  private failure: Error | null = null;

  /** `onLost` is called once, when the worker fails. */
  constructor(
    private readonly port: SpellerPort,
    private readonly onLost: (error: Error) => void = () => {},
  ) {
    port.onmessage = (event) => this.settle(event.data);
    port.onerror = (event) => this.fail(describe(event));
  }

  get failed(): boolean {
    return this.failure !== null;
  }

  request<K extends SpellerRequest['type']>(request: Extract<SpellerRequest, { type: K }>): Promise<SpellerAnswers[K]> {
    if (this.failure) return Promise.reject(this.failure);
    const id = this.next++;
    return new Promise<SpellerAnswers[K]>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      try {
        this.port.postMessage({ id, request });
      } catch (error) {
        this.pending.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  }

  /** Stops the worker; open requests fail. */
  close(): void {
    this.fail(new Error(WORKER_FAILED));
  }

  private settle(reply: ReplyMessage): void {
    const waiting = this.pending.get(reply.id);
    if (!waiting) return;
    this.pending.delete(reply.id);
    if (reply.ok) waiting.resolve(reply.value);
    else waiting.reject(new Error(reply.message));
  }

  private fail(error: Error): void {
    if (this.failure) return;
    this.failure = error;
    this.port.onmessage = null;
    this.port.onerror = null;
    this.port.terminate();
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
    this.onLost(error);
  }
}

function describe(event: unknown): Error {
  const message = typeof event === 'object' && event !== null && 'message' in event ? String(event.message) : '';
  return new Error(message === '' ? WORKER_FAILED : `${WORKER_FAILED}: ${message}`);
}

function startWorker(): SpellerPort {
  return new Worker(new URL('./speller.worker.ts', import.meta.url), { type: 'module', name: 'speller' }) as unknown as SpellerPort;
}

/** Workers started before the page stops trying: one that cannot start should not be retried forever. */
const STARTS = 3;

let open: (() => SpellerPort) | null = null;
let current: SpellerClient | null = null;
let starts = 0;
const lostListeners = new Set<() => void>();

/** Uses another way to start the worker (tests run it in the page); resets the count of starts. */
export function setSpellerPort(start: (() => SpellerPort) | null): void {
  current?.close();
  current = null;
  open = start;
  starts = 0;
}

/** Calls the listener whenever the worker is lost with the dictionaries it had loaded. */
export function onSpellerLost(listener: () => void): () => void {
  lostListeners.add(listener);
  return () => lostListeners.delete(listener);
}

/** The running worker's client, started when needed; throws when no worker can be started. */
export function spellerClient(): SpellerClient {
  if (current && !current.failed) return current;
  if (starts >= STARTS) throw new Error(WORKER_FAILED);
  starts++;
  let port: SpellerPort;
  try {
    port = (open ?? startWorker)();
  } catch (error) {
    throw new Error(`${WORKER_FAILED}: ${error instanceof Error ? error.message : String(error)}`);
  }
  const client: SpellerClient = new SpellerClient(port, () => {
    if (current === client) for (const listener of lostListeners) listener();
  });
  current = client;
  return client;
}

/** Sends a request to the speller worker. */
export async function askSpeller<K extends SpellerRequest['type']>(
  request: Extract<SpellerRequest, { type: K }>,
): Promise<SpellerAnswers[K]> {
  return spellerClient().request(request);
}

/** Tells a running worker to forget a dictionary; starts none. */
export function dropSpeller(id: string): void {
  if (current && !current.failed) void current.request({ type: 'drop', id }).catch(() => {});
}
