import { expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();

it('shows the welcome screen in Italian under the app security policy', async () => {
  const { page, problems } = await ui.open();
  await page.getByRole('heading', { name: /Velmar/ }).waitFor();
  await page.getByText('Il tuo percorso, la tua tesi.').waitFor();
  expect(await page.locator('html').getAttribute('lang')).toBe('it');
  expect(await page.textContent('body')).toContain('0.12.1');
  expect(await page.title()).toBe('Velmar');
  expect(await page.evaluate(() => 'velmarAutomation' in window || '__velmarHost' in window)).toBe(false);
  expect(problems).toEqual([]);
});
