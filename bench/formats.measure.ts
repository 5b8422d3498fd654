// The five file exports of the generated 300-page thesis (ODT, EPUB, web site, Markdown,
// plain text): time and peak memory of each, beside pandoc converting the same document
// HTML to ODT, EPUB and Markdown in the same run.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { bibliographyList } from '../ui/citations/entries';
import { buildExportContext, type ExportContextOptions } from '../ui/export/context';
import { exportEpub } from '../ui/export/epub/epub';
import { buildExportView, type ExportView } from '../ui/export/exportview';
import { ImageStore } from '../ui/export/formats/images';
import { withPackagedImages } from '../ui/export/formats/viewimages';
import { buildDocumentHtml } from '../ui/export/html';
import { buildMarkdown } from '../ui/export/markdown/markdown';
import { exportOdt } from '../ui/export/odt/odt';
import { buildPlainText } from '../ui/export/plaintext/plaintext';
import { buildSite } from '../ui/export/site/site';
import type { Thesis } from '../ui/model/types';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const scratch = mkdtempSync(join(tmpdir(), 'velmar-formats-bench-'));
let thesis: Thesis;
let htmlFile: string;

const options: ExportContextOptions = {
  bibliography: (view, notesIndex) =>
    bibliographyList(view, notesIndex, view.meta.docLang).map((item) => ({ sourceId: item.source.id, runs: item.runs })),
};

beforeAll(() => {
  thesis = generateThesis();
  // The document pandoc reads: the typeset HTML of the web export, as a standalone page
  // with its images beside it as files (pandoc's HTML reader takes many minutes over
  // megabytes of inline image data).
  const images = new ImageStore();
  const view = withPackagedImages(buildExportView(thesis, null, 'web'), (src) => {
    const image = images.add(src);
    return image ? image.name : null;
  });
  for (const image of images.images) writeFileSync(join(scratch, image.name), image.bytes);
  const body = buildDocumentHtml(buildExportContext(view, 'web', options), { toc: false });
  htmlFile = join(scratch, 'tesi.html');
  writeFileSync(
    htmlFile,
    `<!doctype html><html lang="it"><head><meta charset="utf-8"><title>Tesi</title></head><body>${body}</body></html>`,
  );
});
afterAll(() => {
  printFigures('file exports', figures);
  rmSync(scratch, { recursive: true, force: true });
});

/** Median time of `runs` runs and the largest growth of the resident set seen during them. */
async function measure(runs: number, work: () => Promise<unknown> | unknown): Promise<{ ms: number; peakMb: number }> {
  const samples: number[] = [];
  let peak = 0;
  for (let i = 0; i < runs; i++) {
    (globalThis as { gc?: () => void }).gc?.();
    const base = process.memoryUsage().rss;
    let top = base;
    const sampler = setInterval(() => {
      top = Math.max(top, process.memoryUsage().rss);
    }, 5);
    const start = performance.now();
    await work();
    samples.push(performance.now() - start);
    clearInterval(sampler);
    top = Math.max(top, process.memoryUsage().rss);
    peak = Math.max(peak, (top - base) / 2 ** 20);
  }
  return { ms: median(samples), peakMb: peak };
}

/** pandoc converting the document HTML: median time and its peak resident set (GNU time). */
function pandoc(runs: number, to: string, extension: string): { ms: number; peakMb: number } {
  const samples: number[] = [];
  let peakKb = 0;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    const done = spawnSync(
      '/usr/bin/time',
      ['-f', '%M', 'pandoc', '-f', 'html', '-t', to, '-o', join(scratch, `pandoc.${extension}`), htmlFile],
      // Image addresses are relative to the scratch folder, where pandoc looks for them.
      { encoding: 'utf8', cwd: scratch },
    );
    samples.push(performance.now() - start);
    if (done.status !== 0) throw new Error(`pandoc -t ${to} failed: ${done.stderr}`);
    peakKb = Math.max(peakKb, Number(done.stderr.trim().split('\n').pop()));
  }
  return { ms: median(samples), peakMb: peakKb / 1024 };
}

const exporters: Array<{
  id: string;
  view: () => ExportView;
  run: (view: ExportView) => Promise<unknown> | unknown;
  peer?: [string, string];
}> = [
  { id: 'odt', view: () => buildExportView(thesis, null, 'web'), run: (view) => exportOdt(view, options), peer: ['odt', 'odt'] },
  { id: 'epub', view: () => buildExportView(thesis, null, 'web'), run: (view) => exportEpub(view, options), peer: ['epub3', 'epub'] },
  { id: 'web site', view: () => buildExportView(thesis, null, 'web'), run: (view) => buildSite(view, options) },
  {
    id: 'markdown',
    view: () => buildExportView(thesis, null, 'print'),
    run: (view) => buildMarkdown(view, options),
    peer: ['markdown', 'md'],
  },
  { id: 'plain text', view: () => buildExportView(thesis, null, 'print'), run: (view) => buildPlainText(view, options) },
];

it('measures the five file exports beside pandoc', async () => {
  for (const exporter of exporters) {
    const view = exporter.view();
    await exporter.run(view); // warm-up
    const ours = await measure(3, () => exporter.run(view));
    const peer = exporter.peer ? pandoc(1, exporter.peer[0], exporter.peer[1]) : null;
    figures.push({
      name: `${exporter.id} export, time`,
      value: ours.ms,
      unit: 'ms',
      ...(peer ? { floor: { name: `pandoc HTML → ${exporter.peer![0]}`, value: peer.ms }, goal: 'at most 1.0× pandoc' } : {}),
    });
    figures.push({
      name: `${exporter.id} export, peak memory growth`,
      value: ours.peakMb,
      unit: 'MB',
      ...(peer ? { floor: { name: `pandoc HTML → ${exporter.peer![0]} (peak resident set)`, value: peer.peakMb } } : {}),
    });
  }
  const size = (name: string) => readFileSync(join(scratch, name)).length / 2 ** 20;
  console.log(`pandoc output sizes: odt ${size('pandoc.odt').toFixed(1)} MB, epub ${size('pandoc.epub').toFixed(1)} MB`);
});
