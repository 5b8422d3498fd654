import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

const appConfig = JSON.parse(readFileSync(new URL('../../app.config.json', import.meta.url), 'utf8'));

export default defineConfig({
  // The typeset-pagination tests import the web UI's modules, which read the app configuration.
  define: { __VELMAR_CONFIG__: JSON.stringify(appConfig) },
  test: {
    include: ['e2e/browser/**/*.e2e.ts'],
    root: new URL('../..', import.meta.url).pathname,
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
