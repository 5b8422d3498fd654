import { defineConfig } from 'vitest/config';

// Benchmarks print figures and never fail the build; they run one at a time.
export default defineConfig({
  test: {
    include: ['bench/**/*.measure.ts'],
    root: new URL('..', import.meta.url).pathname,
    fileParallelism: false,
    testTimeout: 900_000,
    hookTimeout: 120_000,
  },
});
