// Installs the package on this machine as a user would (apt install ./velmar_….deb), checks
// it from the desktop's side (PATH, file type, default application, opening a thesis with
// gio under a session bus) and removes it again, also when a check fails.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newThesis } from '../../ui/model/thesis';
import { createEnvelope, generateRecoveryCode, sealWithState } from '../../ui/storage/envelope';
import { serializeThesis } from '../../ui/storage/fileformat';
import { appConfig, ok, packageFile, run, sleep, startDisplay } from './system';

const id = appConfig.identifier;
const thesisTitle = 'Tesi del pacchetto';
const apt = ['-o', 'DPkg::Lock::Timeout=300', '-y', '-q', '--no-install-recommends'];
const aptEnv = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };

const installed = () => run('dpkg-query', ['-W', '-f=${db:Status-Status}', 'velmar']).stdout === 'installed';

let root: string;
let home: string;
let installedHere = false;

/** A desktop user's environment in our own folders: no settings of the machine's users count. */
function userEnvironment(extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const { DBUS_SESSION_BUS_ADDRESS: _bus, XDG_DATA_DIRS: _dirs, XDG_CONFIG_DIRS: _config, ...rest } = process.env;
  return {
    ...rest,
    PATH: '/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin',
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(root, 'run'),
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

function removePackage(): void {
  ok('apt-get', ['remove', ...apt, 'velmar'], { env: aptEnv });
}

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'velmar-installed-'));
  home = join(root, 'home');
  for (const dir of [home, join(root, 'run'), join(root, 'files')]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  await writeFixtures(join(root, 'files'));

  if (installed()) throw new Error('velmar is installed already: these tests install and remove it, so they leave such a machine alone');
  const deb = packageFile();
  // The package must bring in nothing else, so that removing it leaves the machine as it was.
  const simulated = ok('apt-get', ['install', '--simulate', ...apt, deb], { env: aptEnv });
  const changes = simulated.split('\n').filter((line) => /^(Inst|Remv|Conf) /.test(line));
  const others = changes.filter((line) => !/^(Inst|Conf) velmar /.test(line));
  if (others.length > 0) throw new Error(`installing the package would change other packages too:\n${others.join('\n')}`);
  installedHere = true;
  ok('apt-get', ['install', ...apt, deb], { env: aptEnv });
});

afterAll(() => {
  try {
    if (installedHere && installed()) removePackage();
  } finally {
    if (root) rmSync(root, { recursive: true, force: true });
  }
});

/** The thesis files a user could have: written by the app's own file code, plain and protected. */
async function writeFixtures(folder: string): Promise<void> {
  const plain = serializeThesis(newThesis({ title: thesisTitle }));
  const { state } = await createEnvelope(plain, 'parola segreta', generateRecoveryCode());
  const sealed = await sealWithState(plain, state);
  const files: Record<string, string> = {
    [`${thesisTitle}.velmar`]: plain,
    'PROTETTA.VELMAR': sealed,
    'tesi-senza-estensione': plain,
    'protetta-senza-estensione': sealed,
    'tesi-con-bom': `\uFEFF${plain}`,
    'altro-json': '{"format":"altro","velmar":true}',
  };
  for (const [name, text] of Object.entries(files)) writeFileSync(join(folder, name), text);
}

describe.sequential('the installed package', () => {
  it('puts velmar on the PATH, answering its version', () => {
    const env = userEnvironment();
    expect(ok('sh', ['-c', 'command -v velmar'], { env }).trim()).toBe('/usr/bin/velmar');
    expect(ok('velmar', ['--version'], { env, cwd: root }).trim()).toBe(`${appConfig.productName} ${appConfig.version}`);
  });

  it.each([
    [`${thesisTitle}.velmar`, 'application/x-velmar'],
    ['PROTETTA.VELMAR', 'application/x-velmar'],
    // Without the extension only the opening bytes tell.
    ['tesi-senza-estensione', 'application/x-velmar'],
    ['protetta-senza-estensione', 'application/x-velmar'],
    ['tesi-con-bom', 'application/x-velmar'],
  ])('makes the desktop see %s as a thesis', (name, type) => {
    const env = userEnvironment({ XDG_CURRENT_DESKTOP: 'GNOME' });
    expect(ok('xdg-mime', ['query', 'filetype', join(root, 'files', name)], { env }).trim()).toBe(type);
  });

  it('leaves other JSON files alone', () => {
    const env = userEnvironment({ XDG_CURRENT_DESKTOP: 'GNOME' });
    expect(ok('xdg-mime', ['query', 'filetype', join(root, 'files', 'altro-json')], { env }).trim()).not.toBe('application/x-velmar');
  });

  it('is the default application for thesis files', () => {
    expect(ok('xdg-mime', ['query', 'default', 'application/x-velmar'], { env: userEnvironment() }).trim()).toBe(id);
  });

  it('opens a thesis given to gio open in the installed app, with its icon', async () => {
    const display = await startDisplay();
    let session: ChildProcess | undefined;
    let appPid: number | undefined;
    let output = '';
    try {
      const env = userEnvironment({ DISPLAY: display.name });
      // The session bus lives while the app does: gio hands the file over and ends, the shell waits.
      session = spawn(
        'dbus-run-session',
        ['--', 'sh', '-c', 'gio open "$1" && exec sleep 600', 'sh', join(root, 'files', `${thesisTitle}.velmar`)],
        {
          env,
          cwd: root,
          detached: true,
          stdio: ['ignore', 'pipe', 'pipe'],
        },
      );
      session.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
      session.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));

      const want = `${thesisTitle} — ${appConfig.productName}`;
      let window = '';
      for (const started = Date.now(); Date.now() - started < 120_000 && !window; await sleep(500)) {
        const found = run('xdotool', ['search', '--name', thesisTitle], { env }).stdout.trim().split('\n').filter(Boolean);
        window = found.find((candidate) => run('xdotool', ['getwindowname', candidate], { env }).stdout.trim() === want) ?? '';
      }
      expect(window, `no window titled "${want}"; the app said:\n${output}`).not.toBe('');

      appPid = Number(ok('xdotool', ['getwindowpid', window], { env }).trim());
      expect(readlinkSync(`/proc/${appPid}/exe`)).toBe('/usr/bin/velmar');
      // GTK found the installed icon by its name and gave it to the window manager, and the
      // window's class is the one the desktop entry names, so docks pair the two.
      expect(ok('xprop', ['-id', window, '_NET_WM_ICON'], { env })).toMatch(/Icon \(\d+ x \d+\)/);
      expect(ok('xprop', ['-id', window, 'WM_CLASS'], { env })).toContain('"velmar", "Velmar"');
    } finally {
      // Only what this test started: the app found on its own display, then its session.
      if (appPid) process.kill(appPid, 'SIGKILL');
      if (session?.pid && session.exitCode === null) process.kill(-session.pid, 'SIGTERM');
      display.stop();
    }
  });

  it('takes the command, menu entry and file type away when removed', () => {
    removePackage();
    expect(installed()).toBe(false);
    expect(existsSync('/usr/bin/velmar')).toBe(false);
    expect(existsSync(`/usr/share/applications/${id}`)).toBe(false);
    const env = userEnvironment({ XDG_CURRENT_DESKTOP: 'GNOME' });
    expect(ok('xdg-mime', ['query', 'filetype', join(root, 'files', `${thesisTitle}.velmar`)], { env }).trim()).not.toBe(
      'application/x-velmar',
    );
  });
});
