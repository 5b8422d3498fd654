import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

const appConfig = JSON.parse(readFileSync(new URL('../app.config.json', import.meta.url), 'utf8'));

// Benchmarks print figures and never fail the build; they run one at a time.
export default defineConfig({
  // The web UI's modules read the app configuration (the thesis benchmarks import them).
  define: { __VELMAR_CONFIG__: JSON.stringify(appConfig) },
  test: {
    include: ['bench/**/*.measure.ts'],
    root: new URL('..', import.meta.url).pathname,
    fileParallelism: false,
    testTimeout: 900_000,
    hookTimeout: 120_000,
  },
});
