import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { errorText, installTranslations } from '../text/i18n';
import { inHost, serviceBinary, serviceJson, serviceRequest, serviceUpload, ServiceUnreachableError } from './services';
import { HttpHost } from './testing/httpHost';
import { startLoopback, text, type Loopback } from './testing/loopback';

let server: Loopback;
beforeAll(async () => {
  server = await startLoopback();
  server.routes.set('/echo', (request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/json' }).end(
      JSON.stringify({
        method: request.method,
        type: request.headers['content-type'] ?? null,
        extra: request.headers['x-extra'] ?? null,
        body: request.body.toString('utf8'),
      }),
    );
  });
  server.routes.set('/created', (_request, response) =>
    response.writeHead(200, { Location: 'https://upload.example/session/1' }).end('ok'),
  );
  server.routes.set('/bad', text(503, 'x'.repeat(300)));
  server.routes.set('/bytes', (request, response) =>
    response.writeHead(200, { 'Content-Type': 'image/png' }).end(Buffer.concat([Buffer.from([0, 255]), request.body])),
  );
  server.routes.set('/raw', (_request, response) => {
    response.removeHeader('Content-Type');
    response.end(Buffer.from([1, 2, 3]));
  });
  server.routes.set('/latin1', text(200, Buffer.from([0x63, 0x69, 0x74, 0xe0]), 'text/html'));
  server.routes.set('/notjson', text(200, '<html>'));
});
afterAll(() => server.close());
afterEach(() => installTransport(undefined));

// Both paths run against the same loopback server: through the host's proxy commands
// (a transport performing real HTTP) and through the browser's fetch.
describe.each([
  ['host proxy', (): HttpHost | null => new HttpHost()],
  ['browser fetch', (): HttpHost | null => null],
] as const)('service requests via %s', (_name, makeHost) => {
  const use = () => {
    const host = makeHost();
    installTransport(host);
    return host;
  };

  it('sends method, headers and body and answers status, body and Location', async () => {
    const host = use();
    expect(inHost()).toBe(host !== null);
    const reply = await serviceRequest('post', `${server.url}/echo`, { 'X-Extra': 'uno' }, 'città');
    expect(reply.status).toBe(200);
    expect(JSON.parse(reply.body)).toMatchObject({ method: 'POST', extra: 'uno', body: 'città' });
    expect((await serviceRequest('GET', `${server.url}/created`)).location).toBe('https://upload.example/session/1');
    const missing = await serviceRequest('GET', `${server.url}/nowhere`);
    expect(missing).toEqual({ status: 404, body: 'Not found', location: null });
    if (host)
      expect(host.calls[0]).toEqual({
        cmd: 'http_request',
        args: { method: 'post', url: `${server.url}/echo`, headers: [['X-Extra', 'uno']], body: 'città' },
      });
  });

  it('serviceJson sends JSON, lets caller headers win, and reports error statuses', async () => {
    use();
    expect(await serviceJson('POST', `${server.url}/echo`, {}, { a: 1 })).toMatchObject({ type: 'application/json', body: '{"a":1}' });
    expect(await serviceJson('POST', `${server.url}/echo`, { 'content-type': 'text/plain' }, { a: 1 })).toMatchObject({
      type: 'text/plain',
    });
    expect(await serviceJson('GET', `${server.url}/echo`)).toMatchObject({ method: 'GET', type: null, body: '' });
    await expect(serviceJson('GET', `${server.url}/bad`)).rejects.toThrow(`HTTP 503: ${'x'.repeat(200)}`);
    await expect(serviceJson('GET', `${server.url}/notjson`)).rejects.toThrow(SyntaxError);
  });

  it('serviceBinary carries bytes both ways', async () => {
    use();
    const reply = await serviceBinary('POST', `${server.url}/bytes`, {}, new Uint8Array([7, 8, 9]));
    expect(reply.status).toBe(200);
    expect(reply.contentType).toBe('image/png');
    expect([...reply.bytes]).toEqual([0, 255, 7, 8, 9]);
  });

  it('decodes invalid UTF-8 with replacement characters', async () => {
    use();
    expect((await serviceRequest('GET', `${server.url}/latin1`)).body).toBe('cit\ufffd');
  });
});

describe.each([
  ['host proxy', (): HttpHost | null => new HttpHost()],
  ['browser fetch', (): HttpHost | null => null],
] as const)('a service that cannot be reached via %s', (_name, makeHost) => {
  afterEach(() => installTranslations({}, 'it-IT'));

  it('fails with a translated sentence followed by the technical detail', async () => {
    const gone = await startLoopback();
    const url = `${gone.url}/echo`;
    await gone.close();
    installTransport(makeHost());
    for (const request of [() => serviceRequest('GET', url), () => serviceBinary('GET', url), () => serviceJson('GET', url)]) {
      const failure = await request().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(ServiceUnreachableError);
      const detail = (failure as ServiceUnreachableError).detail;
      expect(detail).not.toBe('');
      installTranslations(
        { 'Il servizio non è raggiungibile: controlla la connessione a Internet.': 'The service cannot be reached.' },
        'en-GB',
      );
      expect(errorText(failure)).toBe(`The service cannot be reached. (${detail})`);
      installTranslations({}, 'it-IT');
      expect(errorText(failure)).toBe(`Il servizio non è raggiungibile: controlla la connessione a Internet. (${detail})`);
    }
  });
});

describe('host-only behaviour', () => {
  it('a binary reply without content type is octet-stream through the host', async () => {
    installTransport(new HttpHost());
    expect((await serviceBinary('GET', `${server.url}/raw`)).contentType).toBe('application/octet-stream');
  });

  it('host refusals of an address are passed on as they come', async () => {
    installTransport(new HttpHost());
    await expect(serviceRequest('GET', 'ftp://example.org/x')).rejects.toThrow(/^URL non valido$/);
    await expect(serviceRequest('GET', 'HTTPS://example.org/x')).rejects.toThrow('URL non valido');
  });

  it('uploads go through http_upload_file with the path, and need the host', async () => {
    const host = new HttpHost();
    installTransport(host);
    const dir = await mkdtemp(join(tmpdir(), 'velmar-upload-'));
    const path = join(dir, 'audio.bin');
    await writeFile(path, 'abc');
    await expect(serviceUpload('PUT', `${server.url}/echo`, { 'X-Extra': '1' }, path)).rejects.toThrow('URL non valido');
    expect(host.calls.at(-1)).toEqual({
      cmd: 'http_upload_file',
      args: { method: 'PUT', url: `${server.url}/echo`, headers: [['X-Extra', '1']], path },
    });
    installTransport(null);
    await expect(serviceUpload('PUT', 'https://example.org', {}, path)).rejects.toThrow('upload: solo app desktop');
  });
});

describe('large bodies', () => {
  it('a body of several slices survives the Base64 round trip', async () => {
    installTransport(new HttpHost());
    const bytes = new Uint8Array(100_003).map((_, i) => (i * 31) & 0xff);
    const reply = await serviceBinary('POST', `${server.url}/bytes`, {}, bytes);
    expect(reply.bytes.length).toBe(100_005);
    expect(reply.bytes.subarray(2)).toEqual(bytes);
  });
});
