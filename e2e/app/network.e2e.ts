// Network proxy, model download with its scheme, sign-in listener and printing to PDF in
// the real app, against loopback servers started here and read back with real tools.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import { connect } from 'node:net';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeFolders } from './harness';

interface Seen {
  method: string;
  url: string;
  rawHeaders: string[];
  body: Buffer;
}

const modelSize = 5_000_000;
const modelBytes = Buffer.alloc(modelSize);
for (let i = 0; i < modelSize; i++) modelBytes[i] = (i * 31 + (i >> 8)) & 0xff;
const everyByte = Buffer.from(Array.from({ length: 256 }, (_, i) => i));

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolveBody) => {
    const parts: Buffer[] = [];
    request.on('data', (part: Buffer) => parts.push(part));
    request.on('end', () => resolveBody(Buffer.concat(parts)));
  });
}

/** A loopback server for the proxy commands and the model hub. */
async function startServer(seen: Seen[]): Promise<{ server: Server; base: string }> {
  const server = createServer(async (request, response) => {
    const body = await readBody(request);
    seen.push({ method: request.method ?? '', url: request.url ?? '', rawHeaders: request.rawHeaders, body });
    const url = request.url ?? '';
    if (url === '/echo') {
      response.writeHead(201, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`ricevuto: ${body.toString('utf8')}`);
    } else if (url === '/missing') {
      response.writeHead(404, { 'Content-Type': 'text/html' });
      response.end('<h1>Non trovato</h1>');
    } else if (url === '/latin1') {
      response.writeHead(200);
      response.end(Buffer.from([0x63, 0x69, 0x74, 0xe0, 0x20, 0xff, 0xfe]));
    } else if (url === '/session') {
      response.writeHead(200, { Location: 'https://upload.example/sessione?id=42' });
      response.end('');
    } else if (url === '/redirect') {
      response.writeHead(302, { Location: '/echo' });
      response.end();
    } else if (url === '/bytes') {
      // No Content-Type at all: the answer must say application/octet-stream.
      response.removeHeader('Content-Type');
      response.writeHead(200);
      response.end(Buffer.concat([everyByte, body]));
    } else if (url.startsWith('/hub/org/model/resolve/main/onnx/tiny.onnx')) {
      response.writeHead(200, { 'Content-Length': String(modelSize), 'Content-Type': 'application/octet-stream' });
      let offset = 0;
      const next = () => {
        if (offset >= modelSize) return response.end();
        const chunk = modelBytes.subarray(offset, offset + 1_000_000);
        offset += chunk.length;
        response.write(chunk, () => setTimeout(next, 20));
      };
      next();
    } else if (url.startsWith('/hub/')) {
      response.writeHead(401, { 'Content-Type': 'text/plain' });
      response.end('serve un token');
    } else {
      response.writeHead(500);
      response.end();
    }
  });
  await new Promise<void>((resolveListen) => server.listen(0, '127.0.0.1', resolveListen));
  const address = server.address();
  if (!address || typeof address !== 'object') throw new Error('no address');
  return { server, base: `http://127.0.0.1:${address.port}` };
}

/** One raw HTTP exchange, as a browser would send it, answered until the peer closes. */
function rawGet(port: number, target: string): Promise<Buffer> {
  return new Promise((resolveAnswer, reject) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n\r\n`);
    });
    const parts: Buffer[] = [];
    socket.on('data', (part) => parts.push(Buffer.from(part)));
    socket.on('end', () => resolveAnswer(Buffer.concat(parts)));
    socket.on('error', reject);
  });
}

function canConnect(port: number): Promise<boolean> {
  return new Promise((resolveProbe) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.destroy();
      resolveProbe(true);
    });
    socket.on('error', () => resolveProbe(false));
  });
}

const tool = (name: string, ...args: string[]) => execFileSync(name, args, { encoding: 'utf8' });

describe('network, models, sign-in and printing in the app', () => {
  const folders = makeFolders();
  const tmp = join(folders.work, 'tmp');
  const seen: Seen[] = [];
  let http: { server: Server; base: string };
  let app: AppSession;

  beforeAll(async () => {
    mkdirSync(tmp);
    http = await startServer(seen);
    app = await AppSession.start({ folders, env: { TMPDIR: tmp, VELMAR_TEST_MODEL_HUB_BASE_URL: `${http.base}/hub/` } });
  });
  afterAll(async () => {
    await app?.close();
    app?.removeFolders();
    await new Promise((r) => http?.server.close(r));
  });

  it('proxies text requests with the method upper-cased, headers in order and every status as a result', async () => {
    const answer = await app.invokeInPageOrder<Record<string, unknown>>('http_request', {
      method: 'post',
      url: `${http.base}/echo`,
      headers: [
        ['X-Primo', 'uno'],
        ['X-Secondo', 'due'],
        ['X-Primo', 'tre'],
      ],
      body: 'perché ✓',
    });
    expect(Object.keys(answer)).toEqual(['status', 'body', 'location']);
    expect(answer).toEqual({ status: 201, body: 'ricevuto: perché ✓', location: null });
    const request = seen.at(-1)!;
    expect(request.method).toBe('POST');
    const pairs = [];
    for (let i = 0; i < request.rawHeaders.length; i += 2) pairs.push([request.rawHeaders[i].toLowerCase(), request.rawHeaders[i + 1]]);
    expect(pairs.filter(([name]) => name.startsWith('x-'))).toEqual([
      ['x-primo', 'uno'],
      ['x-secondo', 'due'],
      ['x-primo', 'tre'],
    ]);
    expect(pairs.find(([name]) => name === 'user-agent')?.[1]).toBe('Velmar (thesis writing app)');

    expect(await app.invoke('http_request', { method: 'GET', url: `${http.base}/missing`, headers: [], body: null })).toEqual({
      status: 404,
      body: '<h1>Non trovato</h1>',
      location: null,
    });
    expect(await app.invoke('http_request', { method: 'GET', url: `${http.base}/latin1`, headers: [], body: null })).toEqual({
      status: 200,
      body: 'cit\uFFFD \uFFFD\uFFFD',
      location: null,
    });
    expect(await app.invoke('http_request', { method: 'PUT', url: `${http.base}/session`, headers: [], body: null })).toEqual({
      status: 200,
      body: '',
      location: 'https://upload.example/sessione?id=42',
    });
    expect(await app.invoke('http_request', { method: 'GET', url: `${http.base}/redirect`, headers: [], body: null })).toMatchObject({
      status: 201,
    });
  });

  it('refuses bad URLs, methods and headers before any network activity', async () => {
    const before = seen.length;
    const cases: Array<[string, Record<string, unknown>, string | RegExp]> = [
      ['http_request', { method: 'GET', url: 'ftp://127.0.0.1/x', headers: [], body: null }, 'URL non valido'],
      ['http_request', { method: 'GET', url: `HTTP${http.base.slice(4)}/echo`, headers: [], body: null }, 'URL non valido'],
      ['http_upload_file', { method: 'PUT', url: `${http.base}/echo`, headers: [], path: '/etc/hostname' }, 'URL non valido'],
      ['http_request', { method: 'GE T', url: `${http.base}/echo`, headers: [], body: null }, /method/i],
      ['http_request', { method: 'GET', url: `${http.base}/echo`, headers: [['X-A\r\nX-Iniettato', 'v']], body: null }, /header/i],
      ['http_request', { method: 'GET', url: `${http.base}/echo`, headers: [['X-A', 'v\r\nX-Iniettato: 1']], body: null }, /header/i],
      ['http_binary', { method: 'POST', url: `${http.base}/bytes`, headers: [], bodyBase64: 'non base64!' }, /.+/],
    ];
    for (const [cmd, args, message] of cases) {
      await expect(app.invoke(cmd, args), `${cmd} ${JSON.stringify(args)}`).rejects.toThrow(message);
    }
    expect(seen.length).toBe(before);
  });

  it('proxies binary bodies both ways byte for byte', async () => {
    const sent = Buffer.from(everyByte).reverse();
    const answer = await app.invokeInPageOrder<{ status: number; content_type: string; base64: string }>('http_binary', {
      method: 'POST',
      url: `${http.base}/bytes`,
      headers: [['Content-Type', 'application/octet-stream']],
      bodyBase64: sent.toString('base64'),
    });
    expect(Object.keys(answer)).toEqual(['status', 'content_type', 'base64']);
    expect(answer.status).toBe(200);
    expect(answer.content_type).toBe('application/octet-stream');
    expect(Buffer.from(answer.base64, 'base64')).toEqual(Buffer.concat([everyByte, sent]));
    expect(seen.at(-1)!.body).toEqual(sent);

    const fetched = await app.invoke<{ content_type: string; base64: string }>('fetch_url', { url: `${http.base}/missing` });
    expect(fetched).toEqual({ content_type: 'text/html', base64: Buffer.from('<h1>Non trovato</h1>').toString('base64') });
  });

  it('hands the browser redirect of a sign-in to the page and answers other requests 404', async () => {
    await expect(app.invoke('oauth_wait', { timeoutSecs: 10 })).rejects.toThrow('nessuna attesa in corso');

    const first = await app.invoke<number>('oauth_listen');
    const port = await app.invoke<number>('oauth_listen');
    expect(port).not.toBe(first);
    expect(await canConnect(first)).toBe(false);

    await app.execute(
      `window.__signin = window.velmarAutomation.invoke('oauth_wait', { timeoutSecs: 60 }).then((q) => ({ q }), (e) => ({ e: e.message }));`,
    );
    const icon = await rawGet(port, '/favicon.ico');
    expect(icon.toString('latin1')).toBe('HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    expect(icon.length).toBe(64);

    const answer = await rawGet(port, '/?state=abc&code=4%2F0Aé&scope=email');
    const text = answer.toString('utf8');
    const [head, page] = text.split('\r\n\r\n');
    expect(head.split('\r\n')).toEqual([
      'HTTP/1.1 200 OK',
      'Content-Type: text/html; charset=utf-8',
      `Content-Length: ${Buffer.byteLength(page)}`,
      'Connection: close',
    ]);
    expect(page.startsWith('<!doctype html><meta charset=utf-8><title>Velmar</title><body style=')).toBe(true);
    expect(page).toContain(
      'Accesso completato: puoi chiudere questa scheda e tornare a Velmar.<br>Signed in: you can close this tab and return to Velmar.',
    );
    expect(page.endsWith('</p></div></body>')).toBe(true);

    const result = await app.executeAsync<{ q?: string; e?: string }>(
      'const done = arguments[arguments.length - 1]; window.__signin.then(done);',
    );
    expect(result).toEqual({ q: 'state=abc&code=4%2F0Aé&scope=email' });
    expect(await canConnect(port)).toBe(false);
    await expect(app.invoke('oauth_wait', { timeoutSecs: 10 })).rejects.toThrow('nessuna attesa in corso');
  });

  it('downloads a model once with thinned progress events and serves it to the page only from the models folder', async () => {
    const url = `${http.base}/hub/org/model/resolve/main/onnx/tiny.onnx`;
    const name = 'org_model_resolve_main_onnx_tiny.onnx';
    const models = join(folders.dataHome, 'app.velmar.desktop', 'models');
    const path = await app.invoke<string>('model_fetch', { url });
    expect(path).toBe(join(models, name));
    const progress = (await app.events()).filter((e) => e.event === 'velmar://model-progress').map((e) => e.payload);
    expect(progress).toEqual([
      { url, loaded: 3_000_000, total: 5_000_000 },
      { url, loaded: 5_000_000, total: 5_000_000 },
    ]);
    expect(readdirSync(models)).toEqual([name]);

    // A second call answers at once, with no download and no event.
    const requests = seen.length;
    expect(await app.invoke('model_fetch', { url })).toBe(path);
    expect(seen.length).toBe(requests);
    expect((await app.events()).filter((e) => e.event === 'velmar://model-progress')).toHaveLength(2);

    // The page reads the file through the models scheme.
    const read = await app.executeAsync<{ status: number; type: string | null; sha256: string; size: number } | { error: string }>(
      `const [name, done] = arguments;
       fetch('velmar-models://models/' + encodeURIComponent(name))
         .then(async (r) => {
           const bytes = await r.arrayBuffer();
           const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
           return { status: r.status, type: r.headers.get('content-type'), size: bytes.byteLength,
                    sha256: [...hash].map((b) => b.toString(16).padStart(2, '0')).join('') };
         })
         .then(done, (e) => done({ error: String(e) }));`,
      name,
    );
    expect(read).toMatchObject({ status: 200, size: modelSize, sha256: createHash('sha256').update(modelBytes).digest('hex') });

    await expect(app.invoke('model_fetch', { url: 'https://huggingface.co/org/model/resolve/main/x.json' })).rejects.toThrow(
      'URL non consentito',
    );
    await expect(app.invoke('model_fetch', { url: `${http.base}/hub/org/model/resolve/main/privato.json` })).rejects.toThrow('HTTP 401');
    expect(readdirSync(models)).toEqual([name]);

    expect(await app.invoke('models_size')).toBe(modelSize);
    expect(await app.invoke('models_clear')).toBeNull();
    expect(existsSync(models)).toBe(false);
    expect(await app.invoke('models_size')).toBe(0);
    expect(await app.invoke('models_clear')).toBeNull();
  });

  it('lets the models scheme reach nothing outside the models folder', async () => {
    const appData = join(folders.dataHome, 'app.velmar.desktop');
    const models = join(appData, 'models');
    mkdirSync(join(models, 'sotto'), { recursive: true });
    const marker = 'MARCATORE-FUORI-DAL-RECINTO';
    writeFileSync(join(appData, 'segreto.txt'), marker);
    writeFileSync(join(models, 'ok.json'), '{"ok":true}');
    symlinkSync(join(appData, 'segreto.txt'), join(models, 'collegamento.txt'));
    symlinkSync(appData, join(models, 'cartella'));

    const attempts = [
      'velmar-models://models/..%2Fsegreto.txt',
      'velmar-models://models/%2E%2E/segreto.txt',
      'velmar-models://models/sotto/..%2F..%2Fsegreto.txt',
      'velmar-models://models/..%5Csegreto.txt',
      'velmar-models://models/%2F' + encodeURIComponent(join(appData, 'segreto.txt').slice(1)),
      'velmar-models://models//' + join(appData, 'segreto.txt').slice(1),
      'velmar-models://models/collegamento.txt',
      'velmar-models://models/cartella/segreto.txt',
      'velmar-models://app/segreto.txt',
      'velmar-models:' + join(appData, 'segreto.txt'),
      'velmar-models://models/segreto.txt%00.json',
      'velmar-models://models/sotto',
    ];
    const results = await app.executeAsync<Array<{ url: string; outcome: string }>>(
      `const [urls, done] = arguments;
       Promise.all(urls.map((url) => fetch(url).then(
         async (r) => ({ url, outcome: r.status + ' ' + (await r.text()) }),
         (e) => ({ url, outcome: 'refused ' + e.name }))))
       .then(done);`,
      attempts,
    );
    for (const { url, outcome } of results) {
      expect(outcome, url).not.toContain(marker);
      expect(outcome.startsWith('200'), `${url}: ${outcome}`).toBe(false);
    }
    // Controls: files below the folder, in a subfolder and with an encoded name, are served.
    writeFileSync(join(models, 'sotto', 'dentro più.json'), '{"dentro":true}');
    const controls = await app.executeAsync<string[]>(
      `const done = arguments[arguments.length - 1];
       Promise.all(['velmar-models://models/ok.json', 'velmar-models://models/sotto/dentro%20pi%C3%B9.json']
         .map((url) => fetch(url).then((r) => r.text(), (e) => String(e)))).then(done);`,
    );
    expect(controls).toEqual(['{"ok":true}', '{"dentro":true}']);
  });

  it('prints the page to a one-page A4 PDF with text and embedded fonts, leaving no temporary file', async () => {
    await app.execute(`
      const style = document.createElement('style');
      style.textContent = '@media print { body > :not(#stampa) { display: none !important; } } #stampa { font: 14pt serif; padding: 2cm; }';
      const page = document.createElement('div');
      page.id = 'stampa';
      page.innerHTML = '<h1>Capitolo primo</h1><p>La città è più bella di sera: perché?</p>';
      document.head.appendChild(style);
      document.body.appendChild(page);`);
    const base64 = await app.invoke<string>('print_to_pdf', { widthPt: 595.28, heightPt: 841.89 });
    const pdf = Buffer.from(base64, 'base64');
    expect(pdf.subarray(0, 5).toString('latin1')).toBe('%PDF-');
    const file = join(folders.work, 'stampa.pdf');
    writeFileSync(file, pdf);

    const info = tool('pdfinfo', file);
    expect(info).toMatch(/^Pages:\s+1$/m);
    const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info) ?? [];
    // WebKitGTK rounds the paper to whole points.
    expect(Math.abs(Number(width) - 595.28)).toBeLessThanOrEqual(0.5);
    expect(Math.abs(Number(height) - 841.89)).toBeLessThanOrEqual(0.5);

    const text = tool('pdftotext', '-layout', file, '-');
    expect(text).toContain('Capitolo primo');
    expect(text).toContain('La città è più bella di sera: perché?');

    const fonts = tool('pdffonts', file).trim().split('\n').slice(2);
    expect(fonts.length).toBeGreaterThan(0);
    for (const line of fonts) expect(line.split(/\s+/).at(-5), line).toBe('yes');

    expect(readdirSync(tmp).filter((name) => name.startsWith('velmar-'))).toEqual([]);
    expect(app.stderr()).not.toContain('PrintToPdf:');
    await expect(app.invoke('print_to_pdf', { widthPt: -1, heightPt: 841.89 })).rejects.toThrow(/widthPt/);
  });
});
