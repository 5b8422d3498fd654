// The package file as Debian's own tools read it: control fields, files, lintian, the desktop
// entry and metainfo validators. Nothing is installed here.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appConfig, controlFields, ok, packageFile, pngSize, repoDir, run } from './system';

const id = appConfig.identifier;
const iconSizes = [16, 22, 24, 32, 48, 64, 128, 256, 512];

let deb: string;
let tree: string;

beforeAll(() => {
  deb = packageFile();
  tree = mkdtempSync(join(tmpdir(), 'velmar-package-'));
  ok('dpkg-deb', ['-x', deb, tree]);
});

afterAll(() => {
  if (tree) rmSync(tree, { recursive: true, force: true });
});

describe('the Debian package', () => {
  it('is named after the version and architecture it declares, with dependencies for the libraries and run-time files', () => {
    const fields = controlFields(ok('dpkg-deb', ['--field', deb]));
    const arch = ok('dpkg', ['--print-architecture']).trim();
    expect(fields.get('Package')).toBe('velmar');
    expect(fields.get('Version')).toBe(appConfig.version);
    expect(fields.get('Architecture')).toBe(arch);
    expect(deb.endsWith(`/velmar_${appConfig.version}_${arch}.deb`)).toBe(true);
    const depends = (fields.get('Depends') ?? '').split(',').map((item) => item.trim().split(/[\s(]/)[0]);
    // From the executable's shared libraries, then what it reads without linking it.
    for (const name of ['libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libsoup-3.0-0', 'libsodium23', 'libcurl4', 'libsecret-1-0']) {
      expect(depends, name).toContain(name);
    }
    for (const name of ['fonts-liberation2', 'fonts-crosextra-carlito', 'hunspell-it']) expect(depends, name).toContain(name);
    // Every dependency is a package Debian offers (a misspelt one would block the install).
    const policy = ok('apt-cache', ['policy', ...depends]);
    const candidates = new Map(
      [...policy.matchAll(/^(\S+):\n(?:\s.*\n)*?\s+Candidate: (\S+)/gm)].map(([, name, candidate]) => [name, candidate]),
    );
    for (const name of depends) expect(candidates.get(name), name).toMatch(/^[^(]/);
  });

  it('installs the app, its menu entry, file type, metainfo, icons and manual page, all owned by root', () => {
    const listing = ok('dpkg-deb', ['--contents', deb]).trim().split('\n');
    const entries = new Map(
      listing.map((line) => {
        const [mode, owner, , , , ...rest] = line.split(/\s+/);
        return [rest.join(' ').replace(/^\.\//, '/'), { mode, owner }];
      }),
    );
    const expected: [string, string][] = [
      ['/usr/bin/velmar', '-rwxr-xr-x'],
      [`/usr/share/applications/${id}`, '-rw-r--r--'],
      [`/usr/share/mime/packages/${id}.xml`, '-rw-r--r--'],
      [`/usr/share/metainfo/${id}.metainfo.xml`, '-rw-r--r--'],
      [`/usr/share/icons/hicolor/scalable/apps/${id}.svg`, '-rw-r--r--'],
      ...iconSizes.map((size): [string, string] => [`/usr/share/icons/hicolor/${size}x${size}/apps/${id}.png`, '-rw-r--r--']),
      ['/usr/share/man/man1/velmar.1.gz', '-rw-r--r--'],
      ['/usr/share/doc/velmar/copyright', '-rw-r--r--'],
      ['/usr/share/doc/velmar/changelog.gz', '-rw-r--r--'],
    ];
    for (const [path, mode] of expected) expect(entries.get(path)?.mode, path).toBe(mode);
    for (const [path, entry] of entries) {
      expect(entry.owner, path).toBe('root/root');
      expect(path === '/' || path.startsWith('/usr/'), path).toBe(true);
    }
  });

  it('has every bitmap icon rendered at its own size from the drawing', () => {
    for (const size of iconSizes) {
      const png = readFileSync(join(tree, `usr/share/icons/hicolor/${size}x${size}/apps/${id}.png`));
      expect(pngSize(png), `${size}`).toEqual({ width: size, height: size });
    }
    expect(readFileSync(join(tree, `usr/share/icons/hicolor/scalable/apps/${id}.svg`), 'utf8')).toMatch(/^<svg /);
  });

  it('ships a stripped executable that answers its version', () => {
    const binary = join(tree, 'usr/bin/velmar');
    expect(ok(binary, ['--version']).trim()).toBe(`${appConfig.productName} ${appConfig.version}`);
    expect(ok('readelf', ['-S', '--wide', binary])).not.toMatch(/\.debug_info|\.symtab/);
    // Nothing at run time may come from the checkout that built it.
    expect(readFileSync(binary).includes(Buffer.from(`${repoDir}/`))).toBe(false);
  });

  it('passes lintian with no error and no warning beyond the accepted ones', () => {
    const accepted = new Set(
      readFileSync(resolve(import.meta.dirname, 'lintian-accepted.txt'), 'utf8')
        .split('\n')
        .map((line) => line.replace(/#.*/, '').trim())
        .filter(Boolean),
    );
    const ran = run('lintian', ['--display-info', '--pedantic', deb]);
    const tags = ran.stdout
      .split('\n')
      .map((line) => /^([EWIPX]): velmar[^:]*: (\S+)/.exec(line))
      .filter((match) => match !== null);
    expect(ran.stderr).not.toMatch(/^(E|internal error)/im);
    expect(tags.filter(([, level]) => level === 'E').map(([line]) => line)).toEqual([]);
    expect(tags.filter(([, level, tag]) => level === 'W' && !accepted.has(tag)).map(([line]) => line)).toEqual([]);
  });

  it('has a valid desktop entry that opens any number of thesis files from the Office menu', () => {
    const desktop = join(tree, `usr/share/applications/${id}`);
    const validated = run('desktop-file-validate', [desktop]);
    expect(validated.stdout + validated.stderr).toBe('');
    expect(validated.status).toBe(0);
    const keys = new Map(
      readFileSync(desktop, 'utf8')
        .split('\n')
        .map((line) => line.split('=') as [string, ...string[]])
        .filter((parts) => parts.length > 1)
        .map(([key, ...value]) => [key, value.join('=')]),
    );
    expect(keys.get('Exec')).toBe('velmar %F');
    expect(keys.get('MimeType')).toBe('application/x-velmar;');
    expect(keys.get('Categories')?.split(';')).toEqual(expect.arrayContaining(['Office', 'WordProcessor']));
    expect(keys.get('Comment')).toBeTruthy();
    expect(keys.get('Comment[it]')).toBe('Assistente per la scrittura della tesi');
    expect(keys.get('Icon')).toBe(id);
    expect(keys.get('Name')).toBe(appConfig.productName);
    // The host's window class: what docks match the running window to this entry with.
    expect(keys.get('StartupWMClass')).toBe('velmar');
  });

  it('has a valid metainfo file describing this version and launching this desktop entry', () => {
    const metainfo = join(tree, `usr/share/metainfo/${id}.metainfo.xml`);
    const validated = run('appstreamcli', ['validate', '--no-net', metainfo]);
    expect(validated.status, validated.stdout + validated.stderr).toBe(0);
    const text = readFileSync(metainfo, 'utf8');
    expect(text).toContain(`<id>${id}</id>`);
    expect(text).toContain(`<launchable type="desktop-id">${id}</launchable>`);
    expect(text).toMatch(new RegExp(`<release version="${appConfig.version.replace(/\./g, '\\.')}" date="\\d{4}-\\d\\d-\\d\\d"/>`));
  });
});
