// Bridge latency and throughput, and cold start to first paint, in the real app.
import { spawn } from 'node:child_process';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession, appBinary, appEnvironment, makeFolders } from '../e2e/app/harness';
import { median, percentile, printFigures, type Figure } from './report';

let app: AppSession;
const figures: Figure[] = [];

beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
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
  const result = await app.executeAsync<{ total: number[]; fetchPerMb: number; parts: number[][] }>(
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
       // Floor: fetching the largest stored file, per megabyte.
       const scripts = [...document.querySelectorAll('script[src]')].map((s) => s.src);
       const t = performance.now();
       const buffer = await (await fetch(scripts[0])).arrayBuffer();
       const fetchPerMb = (performance.now() - t) / (buffer.byteLength / (1024 * 1024));
       return { total, fetchPerMb, parts };
     })().then(done, (e) => done({ total: [NaN], fetchPerMb: NaN, error: String(e) }));`,
  );
  console.log('16 MB parts [encode, bridge, decode] ms:', JSON.stringify(result.parts));
  figures.push({
    name: '16 MB Base64 round trip incl. encode/decode (median of 3)',
    value: median(result.total),
    unit: 'ms',
    floor: { name: 'fetch of a stored file, scaled to 16 MB', value: result.fetchPerMb * 16 },
    goal: '< 1000 ms',
  });
});

it('measures cold start to first paint (median of 5)', async () => {
  const samples: number[] = [];
  for (let i = 0; i < 5; i++) {
    const folders = makeFolders();
    samples.push(
      await new Promise<number>((resolveTime, reject) => {
        const started = performance.now();
        const child = spawn(appBinary, ['--bench'], { env: appEnvironment(folders), stdio: ['ignore', 'ignore', 'pipe'] });
        let stderr = '';
        const timer = setTimeout(() => {
          child.kill('SIGKILL');
          reject(new Error(`no first paint: ${stderr}`));
        }, 30_000);
        child.stderr.on('data', (chunk) => {
          stderr += chunk;
          if (stderr.includes('[selftest] first paint')) {
            clearTimeout(timer);
            resolveTime(performance.now() - started);
            child.kill('SIGTERM');
          }
        });
      }),
    );
    await new Promise((r) => setTimeout(r, 300));
  }
  figures.push({ name: 'cold start to first paint (median of 5)', value: median(samples), unit: 'ms', goal: '< 400 ms' });
});
