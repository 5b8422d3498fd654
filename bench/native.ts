// The benches' own small programs (bench/native), built on demand into the output folder
// and never part of the app: a watcher of what an X window really shows, which also types
// with real key events, and a minimal WebKitGTK window.
import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { benchOut } from './report';

const sources = resolve(import.meta.dirname, 'native');

function build(name: string, packages: string[]): string {
  const dir = join(benchOut(), 'native');
  mkdirSync(dir, { recursive: true });
  const source = join(sources, `${name}.c`);
  const binary = join(dir, name);
  let fresh = false;
  try {
    fresh = statSync(binary).mtimeMs >= statSync(source).mtimeMs;
  } catch {
    fresh = false;
  }
  if (!fresh) {
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', ...packages], { encoding: 'utf8' })
      .trim()
      .split(/\s+/);
    execFileSync('cc', ['-O2', '-Wall', '-o', binary, source, ...flags], { stdio: ['ignore', 'inherit', 'inherit'] });
  }
  return binary;
}

export const xwatchBinary = (): string => build('xwatch', ['x11', 'xdamage', 'xtst']);
export const minimalWindowBinary = (): string => build('minimal_window', ['webkit2gtk-4.1']);

/** Runs xwatch and answers its one JSON line; an `error` in it is thrown. */
export async function xwatch<T>(args: string[], env: NodeJS.ProcessEnv = process.env): Promise<T> {
  let stdout: string;
  try {
    ({ stdout } = await promisify(execFile)(xwatchBinary(), args, { env, maxBuffer: 16 * 1024 * 1024 }));
  } catch (error) {
    stdout = (error as { stdout?: string }).stdout ?? '';
    if (!stdout) throw error;
  }
  const answer = JSON.parse(stdout.trim().split('\n').pop() ?? '{}') as T & { error?: string };
  if (answer.error) throw new Error(`xwatch ${args[0]}: ${answer.error} (${stdout.trim()})`);
  return answer;
}

/** The X window id of a process's main window. */
export async function windowOf(pid: number): Promise<string> {
  return String((await xwatch<{ window: number }>(['window', String(pid)])).window);
}
