// Network and printing in the real app beside the usual tools: http_binary and
// model_fetch against a loopback server beside curl, the host's peak memory during a
// 200 MB download, and print_to_pdf of 50 pages beside headless Chromium's printing.
import { execFile, execFileSync, spawnSync } from 'node:child_process';
import { promisify } from 'node:util';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { AppSession, makeFolders } from '../e2e/app/harness';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const body20 = Buffer.alloc(20 * 1024 * 1024);
for (let i = 0; i < body20.length; i += 4) body20.writeUInt32LE((i * 2654435761) >>> 0, i);
const modelSize = 200 * 1024 * 1024;
const modelChunk = Buffer.alloc(1024 * 1024, 0x5a);

let server: Server;
let base: string;
let app: AppSession;

beforeAll(async () => {
  server = createServer((request, response) => {
    if (request.url === '/body20') {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(body20.length) });
      response.end(body20);
    } else if (request.url?.startsWith('/hub/')) {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(modelSize) });
      let sent = 0;
      const pump = () => {
        while (sent < modelSize) {
          sent += modelChunk.length;
          if (!response.write(modelChunk)) return void response.once('drain', pump);
        }
        response.end();
      };
      pump();
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise<void>((resolveListen) => server.listen(0, '127.0.0.1', resolveListen));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  app = await AppSession.start({ folders: makeFolders(), env: { VELMAR_TEST_MODEL_HUB_BASE_URL: `${base}/hub/` } });
});
afterAll(async () => {
  await app?.close();
  app?.removeFolders();
  await new Promise((r) => server?.close(r));
  printFigures('network and printing (app)', figures);
});

async function timed(runs: number, work: () => unknown): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

// curl runs as a child without blocking this process, which serves the bytes.
const curl = (...args: string[]) => promisify(execFile)('curl', ['-s', ...args]);

function memoryKb(pid: number, key: 'VmHWM' | 'VmRSS'): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${key}:`));
  return Number(line?.split(/\s+/)[1] ?? NaN);
}

it('measures model_fetch of 200 MB beside curl, with the host peak memory', async () => {
  // First in this app, so the peak (VmHWM) is not an earlier command's; the resident
  // size is also sampled while the download runs.
  const pid = app.pid();
  const before = memoryKb(pid, 'VmHWM');
  const rssBefore = memoryKb(pid, 'VmRSS');
  let rssPeak = rssBefore;
  const sampler = setInterval(() => (rssPeak = Math.max(rssPeak, memoryKb(pid, 'VmRSS'))), 10);
  const fetched = await app.executeAsync<{ ms: number; path: string } | { error: string }>(
    `const [url, done] = arguments;
     const t = performance.now();
     window.velmarAutomation.invoke('model_fetch', { url }).then((path) => done({ ms: performance.now() - t, path }), (e) => done({ error: String(e) }));`,
    `${base}/hub/org/big/resolve/main/model.onnx`,
  );
  clearInterval(sampler);
  if ('error' in fetched) throw new Error(fetched.error);
  const fetchTime = fetched.ms;
  if ((await app.invoke<number>('file_size', { path: fetched.path })) !== modelSize) throw new Error('the model file is incomplete');
  const after = memoryKb(pid, 'VmHWM');
  await app.invoke('models_clear');

  const target = join(app.folders.work, 'curl-model.onnx');
  const curlTime = await timed(3, async () => {
    await curl('-o', target, `${base}/hub/org/big/resolve/main/model.onnx`);
    rmSync(target);
  });
  figures.push(
    { name: 'model_fetch of 200 MB to disk', value: fetchTime, unit: 'ms', floor: { name: 'curl -o file', value: curlTime } },
    {
      name: `host peak memory (VmHWM) after it (${(before / 1024).toFixed(0)} MB before)`,
      value: after / 1024,
      unit: 'MB',
      goal: 'growth far below the 200 MB file',
    },
    {
      name: `host resident memory growth during it (sampled every 10 ms; ${(rssBefore / 1024).toFixed(0)} MB before)`,
      value: (rssPeak - rssBefore) / 1024,
      unit: 'MB',
    },
  );
});

it('measures http_binary of 20 MB, page to page, beside curl', async () => {
  const result = await app.executeAsync<number[] | { error: string }>(
    `const [url, done] = arguments;
     const { base64ToBytes } = window.velmarAutomation.codec;
     (async () => {
       const samples = [];
       for (let i = 0; i < 6; i++) {
         const t = performance.now();
         const answer = await window.velmarAutomation.invoke('http_binary', { method: 'GET', url, headers: [], bodyBase64: null });
         const bytes = base64ToBytes(answer.base64);
         samples.push(performance.now() - t);
         if (bytes.length !== 20 * 1024 * 1024) throw new Error('short body');
       }
       return samples.slice(1);
     })().then(done, (e) => done({ error: String(e) }));`,
    `${base}/body20`,
  );
  if (!Array.isArray(result)) throw new Error(result.error);
  const curlTime = await timed(5, () => curl('-o', '/dev/null', `${base}/body20`));
  figures.push({
    name: 'http_binary of 20 MB from loopback into page bytes (median of 5)',
    value: median(result),
    unit: 'ms',
    floor: { name: 'curl to /dev/null', value: curlTime },
    goal: '≤ 3× curl',
  });
});

it('measures print_to_pdf of a 50-page document beside headless Chromium', async () => {
  const page = (n: number) =>
    `<section class="pagina"><h2>Capitolo ${n}</h2>${'<p>La città è più bella di sera, quando le strade si svuotano e la luce dei lampioni disegna sulle facciate ombre lunghe e morbide. </p>'.repeat(9)}</section>`;
  const style =
    '@page { size: 210mm 297mm; margin: 0; } body { margin: 0; } .pagina { box-sizing: border-box; height: 250mm; padding: 20mm; font: 12pt/1.5 serif; break-after: page; overflow: hidden; }';
  const sections = Array.from({ length: 50 }, (_, i) => page(i + 1)).join('');

  await app.execute(
    `const [style, html] = arguments;
     const sheet = document.createElement('style');
     sheet.textContent = '@media print { body > :not(#documento) { display: none !important; } } ' + style;
     const doc = document.createElement('div');
     doc.id = 'documento';
     doc.innerHTML = html;
     document.head.appendChild(sheet);
     document.body.appendChild(doc);`,
    style,
    sections,
  );
  const result = await app.executeAsync<{ samples: number[]; pdf: string } | { error: string }>(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const samples = [];
       let pdf = '';
       for (let i = 0; i < 3; i++) {
         const t = performance.now();
         pdf = await window.velmarAutomation.invoke('print_to_pdf', { widthPt: 595.28, heightPt: 841.89 });
         samples.push(performance.now() - t);
       }
       return { samples, pdf };
     })().then(done, (e) => done({ error: String(e) }));`,
  );
  if ('error' in result) throw new Error(result.error);
  const appPdf = join(app.folders.work, 'app.pdf');
  writeFileSync(appPdf, Buffer.from(result.pdf, 'base64'));

  const html = join(app.folders.work, 'documento.html');
  writeFileSync(html, `<!doctype html><meta charset="utf-8"><style>${style}</style>${sections}`);
  const blank = join(app.folders.work, 'vuoto.html');
  writeFileSync(blank, `<!doctype html><meta charset="utf-8"><style>${style}</style>`);
  const chromePdf = join(app.folders.work, 'chromium.pdf');
  const chromium = (page: string) => () => {
    const run = spawnSync('/usr/bin/chromium', [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      `--user-data-dir=${join(app.folders.work, 'chromium-profile')}`,
      '--no-pdf-header-footer',
      `--print-to-pdf=${chromePdf}`,
      `file://${page}`,
    ]);
    if (run.status !== 0) throw new Error(`chromium failed: ${run.stderr}`);
  };
  // Chromium's start-up and shut-down are taken out: a run printing one empty page is
  // subtracted, so both sides time the printing alone.
  const chromiumEmpty = await timed(3, chromium(blank));
  const chromiumFull = await timed(3, chromium(html));
  const pages = (file: string) => /^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))?.[1];
  figures.push({
    name: `print_to_pdf of a 50-page document (${pages(appPdf)} pages; the 250 ms polling wait included; pages 250 mm high, since WebKitGTK prints content about 6% larger)`,
    value: median(result.samples),
    unit: 'ms',
    floor: {
      name: `chromium --headless --print-to-pdf (${pages(chromePdf)} pages), minus its run printing one empty page (${chromiumEmpty.toFixed(0)} ms)`,
      value: chromiumFull - chromiumEmpty,
    },
  });
});
