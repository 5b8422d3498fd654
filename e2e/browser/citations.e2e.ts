// A source typed by hand, cited in the text, shown as a note and paginated in the preview.
import { expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();

it('cites a source, numbers the note and paginates the thesis', async () => {
  const { page, problems } = await ui.open();
  await page.getByLabel('Titolo', { exact: true }).fill('Mobilità dolce in città');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.ProseMirror').click();
  await page.keyboard.type('La mobilità dolce è un tema centrale.');

  await page.getByRole('button', { name: /^Bibliografia/ }).click();
  await page.getByRole('button', { name: 'Aggiungi fonte' }).click();
  await page.getByLabel('Autori').fill('Rossi, Mario');
  await page.getByLabel('Titolo', { exact: true }).last().fill('Città lente');
  await page.getByLabel('Editore').fill('Laterza');
  await page.getByLabel('Luogo di edizione').fill('Roma-Bari');
  await page.getByLabel('Anno').fill('2019');
  await page.getByRole('button', { name: 'Aggiungi alla bibliografia' }).click();
  expect(await page.locator('.side-item', { hasText: 'Bibliografia' }).locator('.side-count').textContent()).toBe('1');

  await page.locator('.ProseMirror').click();
  await page.keyboard.press('End');
  await page.keyboard.press('Control+Shift+C');
  await page.getByRole('listbox', { name: 'Fonti' }).getByRole('option').first().click();
  await page.getByLabel('Pagina (es. 23 o 23-25)').fill('45');
  await page.getByRole('button', { name: 'Inserisci citazione' }).click();
  await expect.poll(() => page.locator('.chapter-page').innerText()).toContain('M. Rossi, Città lente, Laterza, Roma-Bari 2019, p. 45.');

  await page.keyboard.press('Control+p');
  await page.getByRole('button', { name: 'Anteprima e stampa' }).click();
  await page
    .getByText(/\d+ pagine/)
    .first()
    .waitFor({ timeout: 60_000 });
  // Pages out of view skip rendering, so their text is read from the document, not from what is drawn.
  const text = await page.locator('.gx-preview-host').textContent();
  expect(text).toContain('Mobilità dolce in città');
  expect(text).toContain('Città lente');
  expect(problems).toEqual([]);
});
