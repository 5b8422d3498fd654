// Browser mode: the built web UI served from build/ui-dist on loopback with the app's
// security policy, opened in Debian's Chromium through playwright-core.
import { createServer, type Server } from 'node:http';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

export const repoDir = resolve(import.meta.dirname, '../..');
const distDir = resolve(repoDir, 'build/ui-dist');
const appConfig = JSON.parse(readFileSync(resolve(repoDir, 'app.config.json'), 'utf8')) as { contentSecurityPolicy: string };

const mimeTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

export interface UiServer {
  url: string;
  close(): Promise<void>;
}

export async function serveUi(): Promise<UiServer> {
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build/ui-dist is missing: run ./velmar build');
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    const file = normalize(join(distDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(distDir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'content-type': mimeTypes[extname(file)] ?? 'application/octet-stream',
      'content-security-policy': appConfig.contentSecurityPolicy,
    });
    response.end(readFileSync(file));
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(() => r())) };
}

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

function blockedOutsideService(text: string): boolean {
  const address = /(https?:\/\/[^\s'"]+)/.exec(text)?.[1];
  if (!address || /^https?:\/\/(127\.0\.0\.1|localhost)[:/]/.test(address)) return false;
  return /Content Security Policy|CSP violation: connect-src/.test(text);
}

/** Opens a fresh page and records console errors, page errors and policy violations. */
export async function openPage(browser: Browser, url: string, locale = 'it-IT'): Promise<{ page: Page; problems: string[] }> {
  const context = await browser.newContext({ locale });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('console', (message) => {
    const text = message.text();
    // Outside services (LanguageTool and the like) are out of reach in browser mode under the
    // app's policy; inside the app they go through the host. Anything else is a problem.
    if (message.type() === 'error' && !blockedOutsideService(text)) problems.push(`console: ${text}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`CSP violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await page.goto(url);
  return { page, problems };
}

/** One UI server and one browser for a test file, opened before its tests and closed after. */
export function useUiBrowser(): { open(locale?: string): Promise<{ page: Page; problems: string[] }> } {
  let server: UiServer | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    server = await serveUi();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return { open: (locale) => openPage(browser!, server!.url, locale) };
}
