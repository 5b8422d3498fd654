import { defineConfig } from 'vitest/config';

// The built Debian package: its contents first, then installing it on this machine, opening a
// thesis with it and removing it again. One file at a time: installing takes the package lock.
export default defineConfig({
  test: {
    include: ['e2e/package/**/*.e2e.ts'],
    root: new URL('../..', import.meta.url).pathname,
    fileParallelism: false,
    sequence: { shuffle: false },
    testTimeout: 180_000,
    hookTimeout: 300_000,
  },
});
