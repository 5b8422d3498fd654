import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, resolve } from 'node:path';

const uiDir = dirname(fileURLToPath(import.meta.url));
const repoDir = resolve(uiDir, '..');
const appConfig = JSON.parse(readFileSync(resolve(repoDir, 'app.config.json'), 'utf8'));

// The web UI is built into static files that the host stores inside its executable;
// the HTML entry, stylesheet and icon live in ui/assets.
export default defineConfig({
  root: resolve(uiDir, 'assets'),
  base: '/',
  publicDir: resolve(uiDir, 'assets/public'),
  plugins: [react()],
  define: {
    __VELMAR_CONFIG__: JSON.stringify(appConfig),
  },
  build: {
    outDir: resolve(repoDir, 'build/ui-dist'),
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: process.env.VELMAR_SOURCEMAP === '1',
    chunkSizeWarningLimit: 4096,
  },
  server: {
    fs: { allow: [repoDir] },
  },
});
