// Starts the real app (build/velmar) with --automation under the test display and drives
// it through WebKitWebDriver. Every app gets its own home, data and runtime folders, so
// tests never see each other's settings or single-instance socket.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { WebDriverSession } from './webdriver';

export const repoDir = resolve(import.meta.dirname, '../..');
export const appBinary = resolve(repoDir, 'build/velmar');
const launcher = resolve(import.meta.dirname, 'launch-app.sh');

export interface HostEvent {
  event: string;
  payload: unknown;
}

export interface AppFolders {
  /** A scratch folder for the test's own files. */
  work: string;
  home: string;
  dataHome: string;
  runtimeDir: string;
}

export interface StartOptions {
  /** Extra command-line arguments (thesis files). */
  args?: string[];
  /** Reuse the folders of another app (to test a second launch against it). */
  folders?: AppFolders;
  env?: Record<string, string>;
}

export function makeFolders(): AppFolders {
  const root = mkdtempSync(join(tmpdir(), 'velmar-e2e-'));
  const folders = {
    work: join(root, 'work'),
    home: join(root, 'home'),
    dataHome: join(root, 'home/.local/share'),
    runtimeDir: join(root, 'run'),
  };
  for (const dir of Object.values(folders)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return folders;
}

/** Environment that isolates an app in its folders. */
export function appEnvironment(folders: AppFolders, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  return {
    ...process.env,
    HOME: folders.home,
    XDG_DATA_HOME: folders.dataHome,
    XDG_RUNTIME_DIR: folders.runtimeDir,
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolvePort(address.port) : reject(new Error('no port'))));
    });
  });
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs: number): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
}

export class AppSession {
  private constructor(
    readonly folders: AppFolders,
    readonly driver: WebDriverSession,
    private readonly driverProcess: ChildProcess,
    private readonly stderrPath: string,
    private readonly exitPath: string,
  ) {}

  static async start(options: StartOptions = {}): Promise<AppSession> {
    if (!existsSync(appBinary)) throw new Error(`${appBinary} is missing: run ./velmar build`);
    const folders = options.folders ?? makeFolders();
    const logs = mkdtempSync(join(tmpdir(), 'velmar-e2e-log-'));
    const stderrPath = join(logs, 'stderr.txt');
    const exitPath = join(logs, 'exit.txt');
    const port = await freePort();
    const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: appEnvironment(folders, {
        ...options.env,
        VELMAR_E2E_BINARY: appBinary,
        VELMAR_E2E_STDERR: stderrPath,
        VELMAR_E2E_EXIT: exitPath,
      }),
      stdio: 'ignore',
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor('WebKitWebDriver', async () => ((await fetch(`${base}/status`)).ok ? true : undefined), 20_000);
    const driver = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': {
        binary: launcher,
        args: ['--automation', '--test-dialogs', ...(options.args ?? [])],
      },
    });
    const app = new AppSession(folders, driver, driverProcess, stderrPath, exitPath);
    await driver.setTimeouts({ script: 120_000 });
    await waitFor(
      'the page bridge',
      () => driver.execute<boolean>('return !!window.velmarAutomation').then((ok) => (ok ? true : undefined)),
      30_000,
    );
    return app;
  }

  /** Calls a host command through the page's bridge; rejects with the host's error text. */
  async invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    const answer = await this.driver.executeAsync<{ ok: boolean; value?: T; error?: string }>(
      `const [cmd, args, done] = arguments;
       window.velmarAutomation.invoke(cmd, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }));`,
      [cmd, args],
    );
    if (!answer.ok) throw new Error(answer.error);
    return answer.value as T;
  }

  /**
   * Like `invoke`, but the answer is serialised in the page, so key order is what the page
   * sees (WebDriver's own transport may reorder object keys).
   */
  async invokeInPageOrder<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    const answer = await this.driver.executeAsync<{ ok: boolean; text?: string; error?: string }>(
      `const [cmd, args, done] = arguments;
       window.velmarAutomation.invoke(cmd, args).then(
         (value) => done({ ok: true, text: JSON.stringify(value) }),
         (error) => done({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }));`,
      [cmd, args],
    );
    if (!answer.ok) throw new Error(answer.error);
    return JSON.parse(answer.text ?? 'null') as T;
  }

  /** Every host event the page has received, in order. */
  events(): Promise<HostEvent[]> {
    return this.driver.execute<HostEvent[]>('return window.velmarAutomation.events.slice()');
  }

  async waitForEvents(predicate: (events: HostEvent[]) => boolean, timeoutMs = 10_000): Promise<HostEvent[]> {
    return waitFor(
      'host events',
      async () => {
        const events = await this.events();
        return predicate(events) ? events : undefined;
      },
      timeoutMs,
    );
  }

  /** Runs a page script (the body of a function; `arguments` holds `args`). */
  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.driver.execute<T>(script, args);
  }

  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.driver.executeAsync<T>(script, args);
  }

  stderr(): string {
    return existsSync(this.stderrPath) ? readFileSync(this.stderrPath, 'utf8') : '';
  }

  /** The host's exit code once it has ended, else null. */
  exitCode(): number | null {
    return existsSync(this.exitPath) ? Number(readFileSync(this.exitPath, 'utf8').trim()) : null;
  }

  /** The host process's id (not the launcher's). */
  pid(): number {
    return Number(readFileSync(`${this.exitPath}.pid`, 'utf8').trim());
  }

  waitForExit(timeoutMs = 15_000): Promise<number> {
    return waitFor('the app to exit', async () => this.exitCode() ?? undefined, timeoutMs);
  }

  async close(): Promise<void> {
    await this.driver.delete();
    this.driverProcess.kill('SIGTERM');
    // The driver may leave the app running; end it ourselves and wait until it is gone.
    const pidFile = `${this.exitPath}.pid`;
    if (this.exitCode() === null && existsSync(pidFile)) {
      const pid = Number(readFileSync(pidFile, 'utf8').trim());
      const alive = () => {
        try {
          process.kill(pid, 0);
          return true;
        } catch {
          return false;
        }
      };
      if (alive()) process.kill(pid, 'SIGTERM');
      await waitFor('the app to end', async () => (alive() ? undefined : true), 10_000).catch(() => {
        if (alive()) process.kill(pid, 'SIGKILL');
      });
    }
  }

  removeFolders(): void {
    rmSync(resolve(this.folders.work, '..'), { recursive: true, force: true });
  }
}

/** Runs the app binary directly (no WebDriver), e.g. as a second launch. */
export function runApp(args: string[], folders: AppFolders, timeoutMs = 15_000): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolveRun, reject) => {
    const child = spawn(appBinary, args, { env: appEnvironment(folders), cwd: folders.work, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`app did not end within ${timeoutMs} ms; stderr: ${stderr}`));
    }, timeoutMs);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolveRun({ code, stderr });
    });
  });
}
