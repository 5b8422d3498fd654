// Importing documents in Chromium under the app's security policy: the welcome screen's
// import command with real files chosen in the browser's file chooser.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import { useUiBrowser } from './harness';
import { pdfLatex, run, tempDir } from '../../ui/import/testing/outside';

const ui = useUiBrowser();

async function importFromWelcome(file: string) {
  const { page, problems } = await ui.open();
  const workers: string[] = [];
  page.on('worker', (worker) => workers.push(worker.url()));
  await page.getByText('Importa da Word, PDF o Markdown').waitFor();
  const chooser = page.waitForEvent('filechooser');
  await page.getByText('Importa da Word, PDF o Markdown').click();
  await (await chooser).setFiles(file);
  return { page, problems, workers };
}

it('creates a thesis from a Markdown file: chapters by first-level headings', async () => {
  const file = join(tempDir(), 'Ricerca.md');
  writeFileSync(file, '# Introduzione\n\nPerché.\n\n# 1. Metodo\n\n## 2.1 Campione\n\nTesto.\n\n<script>window.hacked = 1</script>\n');
  const { page, problems } = await importFromWelcome(file);
  await page.getByText('Tesi creata da Ricerca.md: 2 capitoli').waitFor();
  await page.getByText('Metodo', { exact: true }).first().waitFor();
  expect(await page.evaluate(() => 'hacked' in window)).toBe(false);
  expect(problems).toEqual([]);
});

it('creates a thesis from a Word file, converted in a worker', async () => {
  const dir = tempDir();
  const md = join(dir, 'in.md');
  writeFileSync(md, '# Introduzione\n\nPerché.\n\n# 2. Analisi dei dati\n\nTesto.\n');
  const docx = join(dir, 'Elaborato.docx');
  run('pandoc', [md, '-s', '--metadata', 'title=Titolo da Word', '-o', docx]);
  const { page, problems, workers } = await importFromWelcome(docx);
  await page.getByText('Tesi creata da Elaborato.docx: 2 capitoli').waitFor();
  await page.getByText('Analisi dei dati', { exact: true }).first().waitFor();
  expect(workers.some((url) => url.includes('docx.worker'))).toBe(true);
  expect(problems).toEqual([]);
});

it('creates a thesis from a PDF, its text read by pdf.js in its worker', async () => {
  const dir = tempDir();
  const tex = join(dir, 'Relazione.tex');
  writeFileSync(
    tex,
    '\\documentclass{article}\\begin{document}\\section{Premesse teoriche}Il paesaggio agrario nasce da una lunga storia di bonifiche e terrazzamenti.\\end{document}',
  );
  const pdf = join(dir, 'Relazione.pdf');
  writeFileSync(pdf, pdfLatex(tex));
  const { page, problems, workers } = await importFromWelcome(pdf);
  await page.getByText('Tesi creata da Relazione.pdf: 1 capitoli').waitFor();
  await page.getByText('Premesse teoriche').first().waitFor();
  expect(workers.some((url) => url.includes('pdf.worker'))).toBe(true);
  expect(problems).toEqual([]);
});
