// epubcheck as the judge of exported EPUB files: every message of severity warning or worse.

import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { promisify } from 'node:util';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

interface EpubcheckReport {
  messages: Array<{ ID: string; severity: string; message: string; locations?: Array<{ path: string; line: number }> }>;
}

/** The warnings and errors epubcheck reports for a package, as readable lines. */
export async function epubcheck(bytes: Uint8Array): Promise<string[]> {
  const dir = mkdtempSync(join(tmpdir(), 'velmar-epubcheck-'));
  try {
    const file = join(dir, 'book.epub');
    const report = join(dir, 'report.json');
    writeFileSync(file, bytes);
    // epubcheck exits 1 when it finds problems: the report says which.
    await promisify(execFile)('java', ['-jar', '/usr/share/java/epubcheck.jar', file, '--json', report]).catch(
      (error: NodeJS.ErrnoException) => {
        if (error.code === 'ENOENT') throw error;
      },
    );
    const parsed = JSON.parse(readFileSync(report, 'utf8')) as EpubcheckReport;
    return parsed.messages
      .filter((message) => message.severity !== 'USAGE' && message.severity !== 'INFO')
      .map((message) => {
        const where = message.locations?.[0];
        return `${message.severity} ${message.ID} ${message.message}${where ? ` (${where.path}:${where.line})` : ''}`;
      });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
