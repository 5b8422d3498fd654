import { defineConfig } from 'vitest/config';

// The real app under the test display. One app at a time: the machine has two cores and
// every app starts a web process of its own.
export default defineConfig({
  test: {
    include: ['e2e/app/**/*.e2e.ts'],
    root: new URL('../..', import.meta.url).pathname,
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
