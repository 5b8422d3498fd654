// Where dictionary payloads live: the host's application-data store (`dict_read`,
// `dict_write`, `dict_delete`), or, in a plain browser, the database "velmar-dictionaries".

import { invoke, isHost } from '../../bridge/bridge';

const DATABASE = 'velmar-dictionaries';
const OBJECTS = 'data';

interface StoredPayload {
  readonly id: string;
  readonly contents: string;
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined') {
      reject(new Error('archivio dei dizionari non disponibile'));
      return;
    }
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(OBJECTS)) request.result.createObjectStore(OBJECTS, { keyPath: 'id' });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('archivio dei dizionari non disponibile'));
  });
}

async function withObjects<T>(mode: IDBTransactionMode, work: (objects: IDBObjectStore) => IDBRequest): Promise<T> {
  const db = await openDatabase();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = db.transaction(OBJECTS, mode);
      const request = work(transaction.objectStore(OBJECTS));
      transaction.oncomplete = () => resolve(request.result as T);
      transaction.onerror = () => reject(transaction.error ?? request.error);
      transaction.onabort = () => reject(transaction.error ?? new Error('scrittura annullata'));
    });
  } finally {
    db.close();
  }
}

/** The payload text stored under `id`, or null when there is none. */
export async function readPayload(id: string): Promise<string | null> {
  if (isHost()) return (await invoke<string | null>('dict_read', { id })) ?? null;
  const stored = await withObjects<StoredPayload | undefined>('readonly', (objects) => objects.get(id));
  return stored?.contents ?? null;
}

/** Stores (or replaces) the payload text under `id`. */
export async function writePayload(id: string, contents: string): Promise<void> {
  if (isHost()) {
    await invoke('dict_write', { id, contents });
    return;
  }
  await withObjects('readwrite', (objects) => objects.put({ id, contents } satisfies StoredPayload));
}

/** Deletes the payload under `id`; nothing happens when there is none. */
export async function deletePayload(id: string): Promise<void> {
  if (isHost()) {
    await invoke('dict_delete', { id });
    return;
  }
  await withObjects('readwrite', (objects) => objects.delete(id));
}
