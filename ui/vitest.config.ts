import { defineConfig } from 'vitest/config';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, resolve } from 'node:path';

const uiDir = dirname(fileURLToPath(import.meta.url));
const appConfig = JSON.parse(readFileSync(resolve(uiDir, '../app.config.json'), 'utf8'));

export default defineConfig({
  root: uiDir,
  define: {
    __VELMAR_CONFIG__: JSON.stringify(appConfig),
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    environment: 'node',
    testTimeout: 20000,
  },
});
