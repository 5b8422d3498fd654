// Outside programs that write the test documents: LibreOffice, pandoc, pdfTeX, ImageMagick,
// qpdf, exiftool. A missing program fails the test that needs it.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

export const fixtures = join(__dirname, '..', 'fixtures');

export function tempDir(prefix = 'velmar-import-'): string {
  return mkdtempSync(join(tmpdir(), prefix));
}

/** Runs a program and returns its output; throws with its error text when it fails or is missing. */
export function run(program: string, args: string[], options: { cwd?: string; input?: string | Buffer } = {}): string {
  try {
    return execFileSync(program, args, {
      cwd: options.cwd,
      input: options.input,
      stdio: ['pipe', 'pipe', 'pipe'],
      maxBuffer: 64 << 20,
    }).toString();
  } catch (error) {
    const failed = error as { code?: string; stderr?: Buffer; message: string };
    if (failed.code === 'ENOENT') throw new Error(`${program} is not installed`);
    throw new Error(`${program} failed: ${failed.stderr?.toString() || failed.message}`);
  }
}

/** Converts a file with LibreOffice in a profile of its own; returns the new file's bytes. */
export function libreOffice(input: string, format: string, extension: string): Uint8Array {
  const dir = tempDir('velmar-lo-');
  run('soffice', [
    '--headless',
    '--norestore',
    `-env:UserInstallation=file://${dir}/profile`,
    '--convert-to',
    format,
    '--outdir',
    dir,
    input,
  ]);
  return new Uint8Array(readFileSync(join(dir, basename(input).replace(/\.[^.]+$/, `.${extension}`))));
}

/** Typesets a LaTeX file with pdfTeX; returns the PDF's bytes. */
export function pdfLatex(texFile: string): Uint8Array {
  const dir = tempDir('velmar-tex-');
  run('pdflatex', ['-interaction=nonstopmode', '-halt-on-error', `-output-directory=${dir}`, texFile]);
  return new Uint8Array(readFileSync(join(dir, basename(texFile).replace(/\.tex$/, '.pdf'))));
}
