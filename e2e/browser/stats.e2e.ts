// The writing statistics of a thesis with a year of activity, in a plain browser: the figures
// the dialog shows, its language tabs, and screenshots to look at.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { countWords } from '../../ui/model/content';
import { blockHash } from '../../ui/model/languages';
import type { Bucket, ContentNode } from '../../ui/model/types';
import { repoDir, useUiBrowser } from './harness';

const ui = useUiBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'velmar-stats-'));
const shots = resolve(repoDir, 'build/screenshots');

const pad = (n: number) => String(n).padStart(2, '0');
const dayOf = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** A small deterministic generator (mulberry32). */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const sentences = [
  'La mobilità urbana cambia il modo in cui le persone abitano la città.',
  'Le interviste mostrano che la percezione di sicurezza orienta le scelte quotidiane.',
  'Il trasporto pubblico locale resta la spina dorsale degli spostamenti.',
  'Le politiche pubbliche più efficaci nascono dalla partecipazione dei cittadini.',
  'I dati raccolti confermano una crescita costante dell’uso della bicicletta.',
];

/** A year of writing: mornings and evenings on most weekdays, fewer at weekends, a summer pause. */
function history(now: Date, words: number) {
  const next = random(365);
  const buckets: Record<string, Bucket> = {};
  const daily: Record<string, number> = {};
  let total = 0;
  for (let back = 365; back >= 1; back--) {
    const date = new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
    const weekend = date.getDay() === 0 || date.getDay() === 6;
    const summer = date.getMonth() === 7;
    if (next() < (summer ? 0.85 : weekend ? 0.6 : 0.2)) continue;
    const hours = [9, 10, 11, 15, 16, 21, 22].filter((h) => next() < (h < 12 ? 0.65 : 0.35));
    for (const hour of hours) {
      const a = Math.floor(next() * 160);
      const r = Math.floor(next() * 40);
      buckets[`${dayOf(date)}T${pad(hour)}`] = { s: 600 + Math.floor(next() * 3000), a, r };
      total += a - r;
    }
    if (hours.length > 0) daily[dayOf(date)] = total;
  }
  // The daily totals end at the words the thesis has.
  for (const day of Object.keys(daily)) daily[day] = Math.round((daily[day] / total) * words);
  return { buckets, daily };
}

function thesisFile(): { path: string; coverage: number } {
  const now = new Date();
  const paragraph = (i: number, id: string): ContentNode => ({
    type: 'paragraph',
    attrs: { id, textAlign: 'justify' },
    content: [{ type: 'text', text: Array.from({ length: 6 }, (_, k) => sentences[(i + k) % sentences.length]).join(' ') }],
  });
  const sizes = [18, 60, 75, 70, 14];
  const chapters = ['Introduzione', 'Stato dell’arte', 'Metodologia della ricerca', 'Risultati', 'Conclusioni'].map((title, c) => {
    const blocks = Array.from({ length: sizes[c] }, (_, i) => paragraph(i + c, `p${c}${String(i).padStart(8, '0')}`));
    const translated = Object.fromEntries(
      blocks.slice(0, Math.ceil(blocks.length * 0.6)).map((block) => [
        block.attrs!.id,
        {
          nodes: [{ type: 'paragraph', content: [{ type: 'text', text: 'Urban mobility changes how people live in the city.' }] }],
          hash: blockHash(block),
          manual: false,
          engine: 'deepl',
          at: 1,
        },
      ]),
    );
    return {
      id: `chapter${c}`.padEnd(10, '0'),
      title,
      numbered: c > 0 && c < 4,
      content: { type: 'doc', content: blocks },
      translations: { en: { title, blocks: translated } },
    };
  });
  const words = chapters.reduce(
    (n, c) => n + countWords(c.title) + c.content.content.reduce((m, b) => m + countWords(b.content![0].text!), 0),
    0,
  );
  const { buckets, daily } = history(now, words);
  const created = new Date(now.getFullYear() - 1, now.getMonth(), now.getDate() - 3).getTime();
  const thesis = {
    format: 'velmar',
    createdAt: created,
    meta: {
      title: 'Città a misura di bici',
      author: 'Ada Rossi',
      wordGoal: 30000,
      deadline: dayOf(new Date(now.getTime() + 40 * 86_400_000)),
      languages: { primary: 'it', secondary: ['en'] },
    },
    chapters,
    stats: {
      buckets,
      daily,
      exports: [{ at: now.getTime() - 20 * 86_400_000, format: 'pdf', final: false }],
      finalAt: null,
      freezeLog: [],
      byLang: { en: { buckets: { [`${dayOf(now)}T09`]: { s: 1800, a: 120, r: 10 } }, daily: {} } },
    },
  };
  const path = join(scratch, 'un-anno.velmar');
  writeFileSync(path, JSON.stringify(thesis));
  const blocks = chapters.reduce((n, c) => n + c.content.content.length, 0);
  const translated = chapters.reduce((n, c) => n + Object.keys(c.translations.en.blocks).length, 0);
  return { path, coverage: Math.floor((translated / blocks) * 100) };
}

async function openStats(page: Page, path: string) {
  const choosing = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: /Apri una tesi/ }).click();
  await (await choosing).setFiles(path);
  await page.locator('.chapter-title-field').waitFor();
  await page.locator('.side-foot').click();
  const dialog = page.getByRole('dialog', { name: 'Statistiche di scrittura' });
  await dialog.waitFor();
  return dialog;
}

describe('the statistics dialog', () => {
  it('shows a year of writing for each language and compares them', async () => {
    mkdirSync(shots, { recursive: true });
    const { path, coverage } = thesisFile();
    const { page, problems } = await ui.open();
    await page.setViewportSize({ width: 1280, height: 900 });
    const dialog = await openStats(page, path);

    const kpi = (label: string) => dialog.locator('.stats-kpi', { has: page.getByText(label, { exact: true }) }).locator('.kpi-value');
    const sideWords = (await page.locator('.side-foot').textContent())!.match(/([\d.]+)\s*parole/)![1];
    expect(await kpi('Parole').textContent()).toBe(sideWords);
    expect(Number(await kpi('Indice Gulpease').textContent())).toBeGreaterThan(30);
    expect(await dialog.locator('.stats-insights li').count()).toBeGreaterThanOrEqual(4);
    expect(await dialog.locator('.stats-svg').count()).toBe(6);
    expect(await dialog.locator('.stats-path li.is-done').count()).toBeGreaterThanOrEqual(2);
    await dialog.locator('.dialog-body').evaluate((body) => body.scrollTo(0, 0));
    await page.screenshot({ path: join(shots, 'stats-it.png'), fullPage: false });
    // Tall enough for the whole dialog without scrolling.
    await page.setViewportSize({ width: 1280, height: 3000 });
    await dialog
      .locator('.dialog')
      .or(dialog)
      .first()
      .screenshot({ path: join(shots, 'stats-it-whole.png') });
    await page.setViewportSize({ width: 1280, height: 900 });

    await dialog.getByRole('tab', { name: 'English' }).click();
    expect(await kpi('Tradotto').textContent()).toBe(`${coverage}%`);
    expect(await dialog.getByText('Indice Gulpease').count()).toBe(0);
    await page.screenshot({ path: join(shots, 'stats-en.png') });

    await dialog.getByRole('tab', { name: 'Tutte le lingue' }).click();
    expect(await dialog.locator('.stats-table tbody tr').count()).toBe(2);
    await page.screenshot({ path: join(shots, 'stats-all.png') });
    expect(problems).toEqual([]);
  });
});
