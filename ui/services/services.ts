// Requests to outside services. Inside the desktop host they travel through the host's
// proxy commands, so the page needs no network permissions; in a plain browser they fall
// back to the browser's own fetching.

import { base64ToBytes, bytesToBase64 } from '../bridge/base64';
import { BridgeError, invoke, isHost } from '../bridge/bridge';
import { markText } from '../text/i18n';

export type ServiceHeaders = Record<string, string>;

/** The reply of a text request. Every HTTP status is a reply; only a failure to get one is an error. */
export interface TextReply {
  status: number;
  body: string;
  location: string | null;
}

export interface BinaryReply {
  status: number;
  /** Empty when the reply had none. */
  contentType: string;
  bytes: Uint8Array;
}

/** A reply whose status is outside 200–299, as `serviceJson` reports it. */
export class ServiceStatusError extends Error {
  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`HTTP ${status}: ${body.slice(0, 200)}`);
    this.name = 'ServiceStatusError';
  }
}

const unreachableText = markText('Il servizio non è raggiungibile: controlla la connessione a Internet.');

/**
 * A request that got no reply at all: no network, a name that does not resolve, a refused
 * connection, a time limit. Shown as a translated sentence with the library's text after it.
 */
export class ServiceUnreachableError extends Error {
  readonly textKey = unreachableText;
  constructor(readonly detail: string) {
    super(`${unreachableText} (${detail})`);
    this.name = 'ServiceUnreachableError';
  }
}

// The host's own refusals of an address: interface texts, passed on as they are.
const refusedAddress: readonly string[] = [markText('URL non valido'), markText('URL non consentito')];

/** Runs a request, turning a failure to get any reply into a ServiceUnreachableError. */
async function reaching<T>(request: () => Promise<T>): Promise<T> {
  try {
    return await request();
  } catch (error) {
    if (error instanceof BridgeError && error.code === 'failed' && !refusedAddress.includes(error.message))
      throw new ServiceUnreachableError(error.message);
    if (error instanceof TypeError) throw new ServiceUnreachableError(error.message);
    throw error;
  }
}

/** True when the page runs inside the desktop host. */
export function inHost(): boolean {
  return isHost();
}

const pairs = (headers: ServiceHeaders): Array<[string, string]> => Object.entries(headers).map(([name, value]) => [name, String(value)]);

/** A text request: `http_request` in the host, `fetch` in a browser. */
export async function serviceRequest(
  method: string,
  url: string,
  headers: ServiceHeaders = {},
  body: string | null = null,
): Promise<TextReply> {
  if (inHost()) {
    const reply = await reaching(() =>
      invoke<{ status: number; body: string; location: string | null }>('http_request', {
        method,
        url,
        headers: pairs(headers),
        body,
      }),
    );
    return { status: reply.status, body: reply.body ?? '', location: reply.location ?? null };
  }
  const response = await reaching(() => fetch(url, { method: method.toUpperCase(), headers, body: body ?? undefined }));
  return { status: response.status, body: await response.text(), location: response.headers.get('location') };
}

function hasHeader(headers: ServiceHeaders, name: string): boolean {
  const lower = name.toLowerCase();
  return Object.keys(headers).some((key) => key.toLowerCase() === lower);
}

/**
 * A JSON request: a body object is sent as JSON with `Content-Type: application/json`
 * (unless the caller gives that header); a status outside 200–299 fails with
 * "HTTP <status>: <first 200 characters of the body>"; the reply body is parsed as JSON.
 */
export async function serviceJson<T = unknown>(method: string, url: string, headers: ServiceHeaders = {}, body?: unknown): Promise<T> {
  let text: string | null = null;
  let sent = headers;
  if (body !== undefined) {
    text = JSON.stringify(body);
    if (!hasHeader(headers, 'Content-Type')) sent = { 'Content-Type': 'application/json', ...headers };
  }
  const reply = await serviceRequest(method, url, sent, text);
  if (reply.status < 200 || reply.status > 299) throw new ServiceStatusError(reply.status, reply.body);
  return JSON.parse(reply.body) as T;
}

/** A binary request: `http_binary` in the host (bodies as Base64), `fetch` in a browser. */
export async function serviceBinary(
  method: string,
  url: string,
  headers: ServiceHeaders = {},
  bytes: Uint8Array | null = null,
): Promise<BinaryReply> {
  if (inHost()) {
    const reply = await reaching(() =>
      invoke<{ status: number; content_type: string; base64: string }>('http_binary', {
        method,
        url,
        headers: pairs(headers),
        bodyBase64: bytes ? bytesToBase64(bytes) : null,
      }),
    );
    return { status: reply.status, contentType: reply.content_type ?? '', bytes: base64ToBytes(reply.base64 ?? '') };
  }
  const response = await reaching(() =>
    fetch(url, { method: method.toUpperCase(), headers, body: (bytes ?? undefined) as BodyInit | undefined }),
  );
  return {
    status: response.status,
    contentType: response.headers.get('content-type') ?? '',
    bytes: new Uint8Array(await response.arrayBuffer()),
  };
}

/** Sends a local file as the request body; only the desktop host can read it. */
export async function serviceUpload(method: string, url: string, headers: ServiceHeaders, path: string): Promise<TextReply> {
  if (!inHost()) throw new Error('upload: solo app desktop');
  const reply = await reaching(() =>
    invoke<{ status: number; body: string; location: string | null }>('http_upload_file', {
      method,
      url,
      headers: pairs(headers),
      path,
    }),
  );
  return { status: reply.status, body: reply.body ?? '', location: reply.location ?? null };
}
