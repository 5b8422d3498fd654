// Bridge latency and throughput in the real app.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession } from '../e2e/app/harness';
import { median, percentile, printFigures, type Figure } from './report';

let app: AppSession;
const figures: Figure[] = [];
let echo: Server;
let echoUrl: string;

beforeAll(async () => {
  app = await AppSession.start();
  // Answers every request with its own body: the floor for moving bytes to another
  // process and back.
  echo = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      const body = Buffer.concat(chunks);
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(body.length) });
      response.end(body);
    });
  });
  await new Promise<void>((resolveListen) => echo.listen(0, '127.0.0.1', resolveListen));
  const address = echo.address();
  echoUrl = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/echo`;
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
  await new Promise((r) => echo?.close(r));
  printFigures('bridge', figures);
});

// The page's clock ticks in whole milliseconds, so calls are timed in batches of ten and
// the percentiles are over batch means.
it('measures round-trip latency of a trivial command', async () => {
  const result = await app.executeAsync<{ bridge: number[]; fetch: number[]; bridgeMean: number; fetchMean: number }>(
    `const done = arguments[arguments.length - 1];
     const batch = 10;
     const timeBatches = async (count, call) => {
       const means = [];
       const start = performance.now();
       for (let i = 0; i < count / batch; i++) {
         const t = performance.now();
         for (let j = 0; j < batch; j++) await call();
         means.push((performance.now() - t) / batch);
       }
       return { means, mean: (performance.now() - start) / count };
     };
     (async () => {
       for (let i = 0; i < 200; i++) await window.velmarAutomation.invoke('take_open_files');
       const bridge = await timeBatches(10000, () => window.velmarAutomation.invoke('take_open_files'));
       const fetches = await timeBatches(2000, async () => (await fetch('/favicon.svg')).arrayBuffer());
       return { bridge: bridge.means, fetch: fetches.means, bridgeMean: bridge.mean, fetchMean: fetches.mean };
     })().then(done);`,
  );
  figures.push(
    {
      name: 'bridge round trip, mean of 10,000',
      value: result.bridgeMean,
      unit: 'ms',
      floor: { name: 'fetch of a stored file, mean', value: result.fetchMean },
    },
    {
      name: 'bridge round trip p50 (batches of 10)',
      value: percentile(result.bridge, 50),
      unit: 'ms',
      floor: { name: 'fetch p50', value: percentile(result.fetch, 50) },
      goal: 'p50 < 0.5 ms',
    },
    {
      name: 'bridge round trip p99 (batches of 10)',
      value: percentile(result.bridge, 99),
      unit: 'ms',
      floor: { name: 'fetch p99', value: percentile(result.fetch, 99) },
    },
  );
});

it('measures a 16 MB binary payload page → host → page', async () => {
  const result = await app.executeAsync<{ total: number[]; parts: number[][] }>(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const { bytesToBase64, base64ToBytes } = window.velmarAutomation.codec;
       const bytes = new Uint8Array(16 * 1024 * 1024);
       for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
       const total = [], parts = [];
       for (let round = 0; round < 3; round++) {
         const t = performance.now();
         const text = bytesToBase64(bytes);
         const t1 = performance.now();
         const echoed = await window.velmarAutomation.invoke('automation_echo', { text });
         const t2 = performance.now();
         const back = base64ToBytes(echoed);
         total.push(performance.now() - t);
         parts.push([t1 - t, t2 - t1, performance.now() - t2]);
         if (back.length !== bytes.length || back[12345] !== bytes[12345]) throw new Error('payload changed');
       }
       return { total, parts };
     })().then(done, (e) => done({ total: [NaN], parts: [], error: String(e) }));`,
  );
  // Floor: the same 16 MB to another process and back for real, by curl through a
  // loopback server that echoes it.
  const payload = join(app.folders.work, 'payload16.bin');
  const bytes = Buffer.alloc(16 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i += 4) bytes.writeUInt32LE((i * 2654435761) >>> 0, i);
  writeFileSync(payload, bytes);
  const curlSamples: number[] = [];
  for (let i = 0; i < 3; i++) {
    const start = performance.now();
    const { stdout } = await promisify(execFile)('curl', [
      '-s',
      '--data-binary',
      `@${payload}`,
      '-w',
      '%{size_download}',
      '-o',
      '/dev/null',
      echoUrl,
    ]);
    curlSamples.push(performance.now() - start);
    if (Number(stdout) !== bytes.length) throw new Error(`the echo answered ${stdout} bytes`);
  }
  console.log('16 MB parts [encode, bridge, decode] ms:', JSON.stringify(result.parts));
  figures.push({
    name: '16 MB page → host → page as Base64 through automation_echo, incl. encode/decode (median of 3)',
    value: median(result.total),
    unit: 'ms',
    floor: { name: 'curl sending 16 MB to a loopback echo and receiving it back', value: median(curlSamples) },
    goal: '≤ 300 ms',
  });
});
