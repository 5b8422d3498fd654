import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/browser/**/*.e2e.ts'],
    root: new URL('../..', import.meta.url).pathname,
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
