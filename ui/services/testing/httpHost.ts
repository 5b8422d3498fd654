// A host transport for tests whose proxy commands really perform HTTP with Node's fetch,
// with the host's URL rules and error texts, so request building and reply handling are
// exercised against real servers (loopback ones in tests).

import { readFile } from 'node:fs/promises';
import type { HostTransport } from '../../bridge/bridge';
import { base64ToBytes, bytesToBase64 } from '../../bridge/base64';

export interface ProxyCall {
  cmd: string;
  args: Record<string, unknown>;
}

const visibleAscii = /^[\x20-\x7e]*$/;

export class HttpHost implements HostTransport {
  readonly calls: ProxyCall[] = [];

  /** `timeoutMs` stands in for the host's overall time limit. */
  constructor(private readonly timeoutMs = 10_000) {}

  listen(): () => void {
    return () => {};
  }

  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ cmd, args });
    switch (cmd) {
      case 'http_request':
        return this.text(args, args.body === null || args.body === undefined ? undefined : String(args.body), ['https://', 'http://']);
      case 'http_upload_file': {
        if (!String(args.url).startsWith('https://')) throw 'URL non valido';
        const body = await readFile(String(args.path)).catch((error: NodeJS.ErrnoException) => {
          throw error.message;
        });
        return this.text(args, body, ['https://']);
      }
      case 'http_binary': {
        const body = args.bodyBase64 === null || args.bodyBase64 === undefined ? undefined : base64ToBytes(String(args.bodyBase64));
        const response = await this.send(args, body, ['https://', 'http://']);
        const type = response.headers.get('content-type');
        return {
          status: response.status,
          content_type: type && visibleAscii.test(type) ? type : 'application/octet-stream',
          base64: bytesToBase64(new Uint8Array(await response.arrayBuffer())),
        };
      }
      default:
        throw `unknown command ${cmd}`;
    }
  }

  private async text(args: Record<string, unknown>, body: string | Uint8Array | undefined, prefixes: string[]) {
    const response = await this.send(args, body, prefixes);
    const location = response.headers.get('location');
    const bytes = new Uint8Array(await response.arrayBuffer());
    return {
      status: response.status,
      body: new TextDecoder().decode(bytes),
      location: location && visibleAscii.test(location) ? location : null,
    };
  }

  private async send(args: Record<string, unknown>, body: string | Uint8Array | undefined, prefixes: string[]): Promise<Response> {
    const url = String(args.url);
    if (!prefixes.some((prefix) => url.startsWith(prefix))) throw 'URL non valido';
    const headers = new Headers();
    for (const [name, value] of (args.headers as Array<[string, string]>) ?? []) headers.append(name, value);
    headers.set('User-Agent', 'Velmar (thesis writing app)');
    try {
      return await fetch(url, {
        method: String(args.method).toUpperCase(),
        headers,
        body: body as BodyInit | undefined,
        redirect: 'follow',
        signal: AbortSignal.timeout(this.timeoutMs),
      });
    } catch (error) {
      if (error instanceof DOMException && error.name === 'TimeoutError') throw 'Timeout was reached';
      throw error instanceof Error ? (error.cause instanceof Error ? error.cause.message : error.message) : String(error);
    }
  }
}
