// The outside readers the Word tests check the files with: LibreOffice lays a .docx out as
// PDF (one private profile per call, so parallel conversions do not share one), poppler reads
// the pages back, pandoc reads the document structure.

import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

/** Converts a .docx to PDF with headless LibreOffice; answers the PDF's path. */
export async function libreOfficePdf(docxPath: string, outDir: string): Promise<string> {
  const profile = mkdtempSync(join(tmpdir(), 'velmar-lo-profile-'));
  try {
    await promisify(execFile)(
      'soffice',
      ['--headless', '--norestore', `-env:UserInstallation=file://${profile}`, '--convert-to', 'pdf', '--outdir', outDir, docxPath],
      { timeout: 600_000 },
    );
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
  const pdf = join(outDir, basename(docxPath).replace(/\.docx$/i, '.pdf'));
  readFileSync(pdf); // Fails here when LibreOffice could not open the file.
  return pdf;
}

/** The text of each page, in layout order. */
export function pdfPageTexts(pdfPath: string): string[] {
  const text = execFileSync('pdftotext', ['-layout', pdfPath, '-'], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  const pages = text.split('\f');
  if (pages[pages.length - 1].trim() === '') pages.pop();
  return pages;
}

export function pdfInfo(pdfPath: string): Record<string, string> {
  const out = execFileSync('pdfinfo', [pdfPath], { encoding: 'utf8' });
  return Object.fromEntries(
    out
      .split('\n')
      .filter((line) => line.includes(':'))
      .map((line) => [line.slice(0, line.indexOf(':')), line.slice(line.indexOf(':') + 1).trim()]),
  );
}

/** The first page (counted from 1) whose text holds `needle` at the start of a line, from `from` on. */
export function pageOfHeading(pages: readonly string[], needle: string, from = 1): number | null {
  for (let i = from - 1; i < pages.length; i++) if (pages[i].split('\n').some((line) => line.trim().startsWith(needle))) return i + 1;
  return null;
}

/** pandoc's JSON document of a .docx. */
export function pandocJson(docxPath: string): { blocks: PandocBlock[] } {
  return JSON.parse(execFileSync('pandoc', ['-f', 'docx', '-t', 'json', docxPath], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 }));
}

export interface PandocBlock {
  t: string;
  c?: unknown;
}

/** Plain text of pandoc inlines. */
export function pandocText(inlines: unknown): string {
  if (!Array.isArray(inlines)) return '';
  return inlines
    .map((inline: { t: string; c?: unknown }) => {
      if (inline.t === 'Str') return inline.c as string;
      if (inline.t === 'Space' || inline.t === 'SoftBreak') return ' ';
      if (inline.t === 'Note') return '';
      const isInlines = (part: unknown) =>
        Array.isArray(part) && part.some((x: unknown) => typeof x === 'object' && x !== null && 't' in x);
      if (isInlines(inline.c)) return pandocText(inline.c);
      if (Array.isArray(inline.c)) return pandocText(inline.c.find(isInlines));
      return '';
    })
    .join('');
}
