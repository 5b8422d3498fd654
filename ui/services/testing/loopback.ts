// A loopback HTTP server for tests: routes answer recorded replies; every request is kept.

import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface Received {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  body: Buffer;
}

export type Route = (request: Received, response: ServerResponse) => void;

export interface Loopback {
  url: string;
  received: Received[];
  /** Routes by path (with query), or by path alone; unmatched paths answer 404. */
  routes: Map<string, Route>;
  close(): Promise<void>;
}

export async function startLoopback(): Promise<Loopback> {
  const received: Received[] = [];
  const routes = new Map<string, Route>();
  const open = new Set<ServerResponse>();
  const server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      const path = request.url ?? '/';
      const entry: Received = { method: request.method ?? '', path, headers: request.headers, body: Buffer.concat(chunks) };
      received.push(entry);
      open.add(response);
      response.on('close', () => open.delete(response));
      const route = routes.get(path) ?? routes.get(path.split('?')[0]);
      if (route) route(entry, response);
      else response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    received,
    routes,
    close: () =>
      new Promise<void>((resolve) => {
        for (const response of open) response.destroy();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** A route that answers JSON with a status. */
export const json =
  (status: number, value: unknown): Route =>
  (_request, response) =>
    response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(value));

/** A route that answers text with a status and content type. */
export const text =
  (status: number, body: string | Buffer, type = 'text/plain; charset=utf-8'): Route =>
  (_request, response) =>
    response.writeHead(status, { 'Content-Type': type }).end(body);

/** A route that never answers (the server keeps the connection open until closed). */
export const silent: Route = () => {};
