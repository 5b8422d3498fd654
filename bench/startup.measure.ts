// Cold start to the welcome screen on screen, beside a minimal WebKitGTK window loading
// one static page, in the same run on a display of its own. Both are timed the same way,
// from outside: from the moment before the program starts to the first frame in the window
// equal to the screen it settles on (captured once in a first, warm-up start).
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { appBinary, appEnvironment, makeFolders, waitFor } from '../e2e/app/harness';
import { minimalWindowBinary, xwatch } from './native';
import { benchOut, median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
const width = 1440;
const height = 920;
let display: ChildProcess | undefined;
let displayName = '';

beforeAll(async () => {
  let n = 140;
  while (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) n++;
  displayName = `:${n}`;
  display = spawn('Xvfb', [displayName, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await waitFor('the start-up display', async () => (existsSync(`/tmp/.X11-unix/X${n}`) ? true : undefined), 10_000);
});
afterAll(() => {
  display?.kill('SIGTERM');
  printFigures('start-up (app)', figures);
});

interface Start {
  mapped: number;
  first: number;
  painted: number;
}

/** Fresh folders each time, so every start is a first start; no blinking caret in GTK. */
function freshEnvironment(): { env: NodeJS.ProcessEnv; remove: () => void } {
  const folders = makeFolders();
  mkdirSync(join(folders.home, '.config/gtk-3.0'), { recursive: true });
  writeFileSync(join(folders.home, '.config/gtk-3.0/settings.ini'), '[Settings]\ngtk-cursor-blink = false\n');
  return {
    env: appEnvironment(folders, { DISPLAY: displayName, XDG_CONFIG_HOME: join(folders.home, '.config') }),
    remove: () => rmSync(join(folders.work, '..'), { recursive: true, force: true }),
  };
}

async function start(mode: 'capture' | 'measure', image: string, program: string[]): Promise<Start> {
  const { env, remove } = freshEnvironment();
  try {
    return await xwatch<Start>(['start', mode, image, '--', ...program], env);
  } finally {
    remove();
    await new Promise((r) => setTimeout(r, 300));
  }
}

it('measures cold start to the welcome screen on screen beside a minimal WebKitGTK window', async () => {
  const dir = join(benchOut(), 'startup');
  mkdirSync(dir, { recursive: true });
  const page = join(dir, 'pagina.html');
  writeFileSync(
    page,
    '<!doctype html><meta charset="utf-8"><title>Pagina</title><body style="font: 16px sans-serif; margin: 40px">' +
      '<h1>Una pagina statica</h1><p>La città è più bella di sera, quando le strade si svuotano.</p>',
  );
  const programs = {
    app: [appBinary],
    minimal: [minimalWindowBinary(), `file://${page}`, String(width), String(height)],
  };
  const images = { app: join(dir, 'app.frame'), minimal: join(dir, 'minimal.frame') };
  for (const which of ['app', 'minimal'] as const) await start('capture', images[which], programs[which]);

  const runs: Record<'app' | 'minimal', Start[]> = { app: [], minimal: [] };
  for (let i = 0; i < 7; i++) {
    // Alternating, so a change in the machine's load falls on both.
    for (const which of ['minimal', 'app'] as const) runs[which].push(await start('measure', images[which], programs[which]));
  }
  const mid = (which: 'app' | 'minimal', key: keyof Start) => median(runs[which].map((run) => run[key]));
  figures.push(
    {
      name: 'cold start to the welcome screen on screen (median of 7)',
      value: mid('app', 'painted'),
      unit: 'ms',
      floor: { name: 'minimal WebKitGTK window, one static page on screen', value: mid('minimal', 'painted') },
      goal: '≤ 1.1× the minimal window',
    },
    {
      name: 'cold start to the first frame that is not blank (median of 7)',
      value: mid('app', 'first'),
      unit: 'ms',
      floor: { name: 'minimal WebKitGTK window, first frame that is not blank', value: mid('minimal', 'first') },
    },
    {
      name: 'cold start to the window mapped (median of 7)',
      value: mid('app', 'mapped'),
      unit: 'ms',
      floor: { name: 'minimal WebKitGTK window mapped', value: mid('minimal', 'mapped') },
    },
  );
});
