// Prints the package's copyright file: Velmar itself, then every library and font the web UI
// bundles into the executable, with the version and licence its own package declares.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [root, year] = process.argv.slice(2);
const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));
const project = readJson(join(root, 'package.json'));

const licenceOf = (meta) => {
  if (typeof meta.license === 'string') return meta.license;
  if (meta.license && typeof meta.license.type === 'string') return meta.license.type;
  return 'see the package';
};

const bundled = Object.keys(project.dependencies ?? {})
  .sort()
  .map((name) => {
    const meta = readJson(join(root, 'node_modules', name, 'package.json'));
    return `  ${name} ${meta.version}: ${licenceOf(meta)}`;
  });

process.stdout.write(
  [
    'Velmar - assistente per la scrittura della tesi',
    '',
    `Copyright ${year} Velmar developers. All rights reserved.`,
    '',
    'The executable contains the web interface and these libraries and fonts, each under its',
    "own licence (SPDX identifiers; the full texts are in /usr/share/common-licenses where Debian",
    'ships them, and at spdx.org/licenses otherwise):',
    '',
    ...bundled,
    '',
  ].join('\n'),
);
