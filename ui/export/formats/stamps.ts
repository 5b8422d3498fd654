// Identifiers and time stamps written into package metadata.

/** A version-4 UUID; from a pseudo-random source where the platform offers none. */
export function randomUuid(): string {
  const cryptoApi = (globalThis as { crypto?: Crypto }).crypto;
  if (cryptoApi && typeof cryptoApi.randomUUID === 'function') return cryptoApi.randomUUID();
  return 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx'.replace(/[xy]/g, (c) => {
    const r = Math.floor(Math.random() * 16);
    return (c === 'x' ? r : (r & 0x3) | 0x8).toString(16);
  });
}

/** Now, ISO 8601 to the second. */
export function isoSeconds(date = new Date()): string {
  return `${date.toISOString().slice(0, 19)}Z`;
}
