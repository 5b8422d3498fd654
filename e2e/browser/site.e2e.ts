// The exported web site opened in Debian's Chromium as a local file with the network off:
// the contents bar beside the text on a desktop window, the drawer behind the menu button
// on a phone-sized one, the `on` mark following the reader, and no script errors.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildExportView, svgDataUrl } from '../../ui/export/exportview';
import { richThesis, withBibliography } from '../../ui/export/formats/testing/fixtures';
import { buildSite } from '../../ui/export/site/site';
import { launchChromium } from '../../ui/export/testing/chromium';
import { prose } from '../../ui/export/testing/sample';
import type { Thesis } from '../../ui/model/types';

const dir = mkdtempSync(join(tmpdir(), 'velmar-site-'));
let browser: Browser;
let file: string;

/** A bar chart drawn as SVG, so the figures look like a thesis's figures. */
const chart = svgDataUrl(
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 220"><rect width="400" height="220" fill="#f3f1ea"/>' +
    [60, 120, 90, 160, 140]
      .map((h, i) => `<rect x="${40 + i * 70}" y="${200 - h}" width="44" height="${h}" rx="4" fill="${i === 3 ? '#16A34A' : '#9bb8a4'}"/>`)
      .join('') +
    '<line x1="20" y1="200" x2="380" y2="200" stroke="#555"/></svg>',
);

function siteThesis(): Thesis {
  const thesis = richThesis();
  const chapters = thesis.chapters
    .filter((chapter) => chapter.id !== 'chImages01')
    .map((chapter) => ({ ...chapter, content: { ...chapter.content, content: [...chapter.content.content, ...prose(6)] } }));
  return {
    ...thesis,
    meta: { ...thesis.meta, title: 'La città lenta', font: 'garamond', bibliographyMode: 'all' },
    images: thesis.images.map((image) => ({ ...image, src: chart, width: 400, height: 220 })),
    chapters,
  };
}

beforeAll(async () => {
  browser = await launchChromium();
  file = join(dir, 'tesi.html');
  writeFileSync(file, buildSite(buildExportView(siteThesis(), null, 'web'), withBibliography));
}, 60_000);
afterAll(async () => {
  await browser?.close();
});

interface Opened {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

/** The site in a window of the given width, offline; script errors are collected. */
async function open(width: number, height: number): Promise<Opened> {
  const context = await browser.newContext({ viewport: { width, height }, offline: true });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    // Offline, the web fonts and the embedded video cannot load; anything else is a fault.
    if (message.type() === 'error' && !/Failed to load resource|ERR_INTERNET_DISCONNECTED/.test(message.text()))
      errors.push(message.text());
  });
  await page.goto(`file://${file}`);
  return { context, page, errors };
}

const box = (page: Page, selector: string) => page.locator(selector).boundingBox();
const marked = (page: Page) => page.$$eval('.site-toc a.on', (links) => links.map((link) => link.getAttribute('href')));

describe('web site on a desktop window (1280 px)', () => {
  let opened: Opened;
  beforeAll(async () => {
    opened = await open(1280, 860);
  });
  afterAll(async () => {
    await opened.context.close();
  });

  it('shows the contents bar beside the text and no menu button', async () => {
    const { page } = opened;
    await page.screenshot({ path: join(dir, 'desktop.png') });
    const side = await box(page, '.site-side');
    const main = await box(page, 'main.gx-doc');
    expect(side!.x).toBeGreaterThanOrEqual(0);
    expect(Math.round(side!.width)).toBe(290);
    expect(main!.x).toBeGreaterThanOrEqual(side!.x + side!.width);
    expect(await page.locator('.site-menu').isVisible()).toBe(false);
    expect(await page.locator('.site-toc li').allTextContents()).toEqual([
      'Introduzione',
      '1Stato dell’arte',
      '1.1Definizioni',
      '2Risultati',
      '2.1Dati',
      'Appendice A — Intervista al sindaco',
      'Bibliografia',
    ]);
  });

  it('marks with "on" the link of the chapter at the top as the reader scrolls', async () => {
    const { page } = opened;
    // On the title page no entry is marked; then the last heading to reach the upper part of
    // the window is, scrolling down and back up.
    expect(await marked(page)).toEqual([]);
    for (const [target, href] of [
      ['#g-chIntro001 h1', '#g-chIntro001'],
      ['#g-sec0000003', '#g-sec0000003'],
      ['#bibliografia h1', '#bibliografia'],
      ['#g-sec0000001', '#g-sec0000001'],
    ]) {
      await page.locator(target).evaluate((element) => element.scrollIntoView({ behavior: 'instant', block: 'start' }));
      await expect.poll(() => marked(page), { timeout: 5000 }).toEqual([href]);
    }
    await page.screenshot({ path: join(dir, 'desktop-scrolled.png') });
  });

  it('runs without script errors', () => {
    expect(opened.errors).toEqual([]);
  });
});

describe('web site on a phone-sized window (700 px)', () => {
  let opened: Opened;
  beforeAll(async () => {
    opened = await open(700, 1000);
  });
  afterAll(async () => {
    await opened.context.close();
  });

  it('hides the contents in a drawer that the menu button opens', async () => {
    const { page } = opened;
    await page.screenshot({ path: join(dir, 'phone.png') });
    const menu = page.locator('.site-menu');
    expect(await menu.isVisible()).toBe(true);
    expect(await menu.getAttribute('aria-label')).toBe('Indice');
    const closed = await box(page, '.site-side');
    expect(closed!.x + closed!.width).toBeLessThanOrEqual(0);
    await menu.click();
    await expect.poll(async () => (await box(page, '.site-side'))!.x, { timeout: 3000 }).toBe(0);
    expect(Math.round((await box(page, '.site-side'))!.width)).toBe(490);
    expect(await menu.getAttribute('aria-expanded')).toBe('true');
    await page.screenshot({ path: join(dir, 'phone-open.png') });
  });

  it('scrolls to the chapter of a clicked link and closes the drawer', async () => {
    const { page } = opened;
    await page.locator('.site-toc a[href="#g-chIntro001"]').click();
    await expect
      .poll(async () => (await box(page, '.site-side'))!.x + (await box(page, '.site-side'))!.width, { timeout: 3000 })
      .toBeLessThanOrEqual(0);
    await expect.poll(async () => Math.round((await box(page, '#g-chIntro001'))!.y), { timeout: 5000 }).toBe(24);
    await expect.poll(() => marked(page), { timeout: 5000 }).toEqual(['#g-chIntro001']);
    await page.screenshot({ path: join(dir, 'phone-chapter.png') });
    expect(opened.errors).toEqual([]);
  });
});
