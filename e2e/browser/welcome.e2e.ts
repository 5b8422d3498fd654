import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, openPage, serveUi, type UiServer } from './harness';

describe('the web UI in a plain browser', () => {
  let server: UiServer;
  let browser: Browser;
  beforeAll(async () => {
    server = await serveUi();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('shows the welcome screen in Italian under the app security policy', async () => {
    const { page, problems } = await openPage(browser, server.url);
    await page.getByRole('heading', { name: /Velmar/ }).waitFor();
    await page.getByText('Il tuo percorso, la tua tesi.').waitFor();
    expect(await page.locator('html').getAttribute('lang')).toBe('it');
    expect(await page.textContent('body')).toContain('0.12.1');
    expect(await page.title()).toBe('Velmar');
    expect(await page.evaluate(() => 'velmarAutomation' in window || '__velmarHost' in window)).toBe(false);
    expect(problems).toEqual([]);
  });
});
