// What the package tests share: the package file, outside commands, a display of their own.
import { spawn, spawnSync, type SpawnSyncOptions } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export const repoDir = resolve(import.meta.dirname, '../..');
export const appConfig = JSON.parse(readFileSync(resolve(repoDir, 'app.config.json'), 'utf8')) as {
  identifier: string;
  productName: string;
  version: string;
};

/** The package under test: the one `./velmar package` left in build/. */
export function packageFile(): string {
  const given = process.env.VELMAR_PACKAGE_DEB;
  if (given) return resolve(given);
  const build = resolve(repoDir, 'build');
  const debs = readdirSync(build).filter((name) => /^velmar_.*\.deb$/.test(name));
  if (debs.length !== 1) throw new Error(`expected one velmar_*.deb in build/, found ${debs.length}: run ./velmar package`);
  return resolve(build, debs[0]);
}

export interface Ran {
  status: number | null;
  stdout: string;
  stderr: string;
}

/** Runs a command to its end. A missing command fails the test (status null, the reason in stderr). */
export function run(command: string, args: readonly string[], options: SpawnSyncOptions = {}): Ran {
  const result = spawnSync(command, args, { encoding: 'utf8', timeout: 240_000, ...options });
  return {
    status: result.status,
    stdout: String(result.stdout ?? ''),
    stderr: result.error ? `${command}: ${result.error.message}` : String(result.stderr ?? ''),
  };
}

/** Runs a command that must succeed and returns its standard output. */
export function ok(command: string, args: readonly string[], options: SpawnSyncOptions = {}): string {
  const ran = run(command, args, options);
  if (ran.status !== 0) throw new Error(`${command} ${args.join(' ')} ended with ${ran.status}:\n${ran.stdout}\n${ran.stderr}`);
  return ran.stdout;
}

/** The package's control fields as a map (continuation lines joined). */
export function controlFields(text: string): Map<string, string> {
  const fields = new Map<string, string>();
  let last = '';
  for (const line of text.split('\n')) {
    if (/^\s/.test(line) && last) fields.set(last, `${fields.get(last)}\n${line.trim()}`);
    else {
      const match = /^([\w-]+):\s*(.*)$/.exec(line);
      if (match) fields.set((last = match[1]), match[2]);
    }
  }
  return fields;
}

/** Width and height of a PNG file, from its header. */
export function pngSize(bytes: Buffer): { width: number; height: number } {
  if (bytes.subarray(1, 4).toString('latin1') !== 'PNG') throw new Error('not a PNG file');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

export interface Display {
  name: string;
  stop(): void;
}

/** A virtual display of our own; Xvfb picks a free number and tells it on a pipe. */
export async function startDisplay(): Promise<Display> {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1440x960x24'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  xvfb.stderr?.on('data', (chunk: Buffer) => (errors += chunk.toString()));
  const number = await new Promise<string>((resolveNumber, reject) => {
    let text = '';
    const pipe = xvfb.stdio[3] as NodeJS.ReadableStream;
    pipe.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolveNumber(text.trim());
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
  return {
    name: `:${number}`,
    stop: () => {
      if (xvfb.exitCode === null) xvfb.kill('SIGTERM');
    },
  };
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
