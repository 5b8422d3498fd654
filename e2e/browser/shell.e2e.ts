// The main window in a plain browser: settings, chapter list, focus mode.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();

async function newThesis(): Promise<Page> {
  const { page } = await ui.open();
  await page.getByLabel('Titolo', { exact: true }).fill('Prima stesura');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.chapter-title-field').waitFor();
  return page;
}

describe('the main window', () => {
  it('edits thesis data in the settings dialog and shows them at once', async () => {
    const page = await newThesis();
    await page.keyboard.press('Control+,');
    const dialog = page.getByRole('dialog', { name: 'Impostazioni della tesi' });
    await dialog.waitFor();
    expect(await dialog.getByRole('tab', { selected: true }).textContent()).toBe('Dati e frontespizio');
    await dialog.getByLabel('Titolo della tesi').fill('Città a misura di bici');
    expect(await page.title()).toBe('• Città a misura di bici — Velmar');
    expect(await page.locator('.side-title strong').textContent()).toBe('Città a misura di bici');

    await dialog.getByRole('tab', { name: 'Intestazioni' }).click();
    await dialog.getByLabel('Centro').nth(1).focus();
    await dialog.getByRole('button', { name: 'N. pagina' }).click();
    await dialog.getByRole('button', { name: 'N. pagina' }).click();
    expect(await dialog.getByLabel('Centro').nth(1).inputValue()).toBe('{pagina} {pagina} {pagina}');

    await dialog.getByRole('tab', { name: 'Obiettivi' }).click();
    await dialog.getByLabel('Obiettivo di parole').fill('20000');
    await expect.poll(() => page.locator('.side-foot .goal').count()).toBe(1);
    await dialog.getByLabel('Obiettivo di parole').fill('0');
    await expect.poll(() => page.locator('.side-foot .goal').count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
  });

  it('adds, moves and deletes chapters with the confirmation', async () => {
    const page = await newThesis();
    const rows = page.locator('.chapter-row');
    const before = await rows.count();
    await page.getByRole('button', { name: 'Aggiungi capitolo dopo quello aperto' }).click();
    expect(await rows.count()).toBe(before + 1);
    expect(await rows.first().locator('button[aria-label="Sposta su"]').isDisabled()).toBe(true);

    await rows.nth(1).locator('.chapter-main').click();
    const title = await rows.nth(1).locator('.chapter-title').textContent();
    page.once('dialog', (d) => void d.dismiss());
    await rows.nth(1).getByRole('button', { name: 'Elimina capitolo' }).click();
    expect(await rows.count()).toBe(before + 1);
    page.once('dialog', (d) => {
      expect(d.message()).toContain(`«${title}»`);
      void d.accept();
    });
    await rows.nth(1).getByRole('button', { name: 'Elimina capitolo' }).click();
    await expect.poll(() => rows.count()).toBe(before);
  });

  // Once the editor has loaded, its stylesheet must not reshape other dialogs: the settings
  // keep their full width without a horizontal scrollbar, and radio buttons sit beside their text.
  it('dialogs keep their own layout once the editor has loaded', async () => {
    const page = await newThesis();
    await page.locator('.ProseMirror').waitFor();
    await page.keyboard.press('Control+,');
    const settings = page.getByRole('dialog', { name: 'Impostazioni della tesi' });
    await settings.waitFor();
    const box = await settings.boundingBox();
    expect(box!.width).toBeGreaterThan(700);
    const overflow = await settings.evaluate((dialog) =>
      [dialog, ...dialog.querySelectorAll('*')].some((element) => {
        const style = getComputedStyle(element);
        return ['auto', 'scroll'].includes(style.overflowX) && element.scrollWidth > element.clientWidth + 1;
      }),
    );
    expect(overflow).toBe(false);
    await page.keyboard.press('Escape');
    await expect.poll(() => settings.count()).toBe(0);

    await page.keyboard.press('Control+p');
    const print = page.getByRole('dialog', { name: 'Stampa' });
    await print.waitFor();
    const label = print.locator('label', { hasText: 'Tutta la tesi' });
    const radio = label.locator('input[type="radio"]');
    const [labelBox, radioBox] = [await label.boundingBox(), await radio.boundingBox()];
    // Beside: the radio sits within the label's single line, not on a line of its own above the text.
    expect(labelBox!.height).toBeLessThan(radioBox!.height * 2.5);
    expect(radioBox!.y).toBeGreaterThanOrEqual(labelBox!.y - 1);
  });

  it('enters and leaves focus mode', async () => {
    const page = await newThesis();
    await page.keyboard.press('Control+Shift+F');
    await page.locator('.app.is-focus').waitFor();
    expect(await page.locator('.sidebar').count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.app.is-focus').count()).toBe(0);
  });

  it('keeps notes and web resources in their panels', async () => {
    const page = await newThesis();
    await page.getByRole('button', { name: /^Appunti/ }).click();
    const drawer = page.locator('.drawer');
    await drawer.getByRole('heading', { name: 'Appunti' }).waitFor();
    const add = drawer.getByRole('button', { name: 'Aggiungi appunto' });
    expect(await add.isDisabled()).toBe(true);
    await drawer.locator('textarea').fill('  Citare il rapporto ISTAT  ');
    await drawer.locator('textarea').press('Control+Enter');
    expect(await drawer.locator('.panel-item-text').first().textContent()).toBe('Citare il rapporto ISTAT');
    expect(await page.locator('.side-item', { hasText: 'Appunti' }).locator('.side-count').textContent()).toBe('1');

    await page.getByRole('button', { name: /^Risorse e link/ }).click();
    await drawer.getByRole('heading', { name: 'Risorse e link' }).waitFor();
    for (let i = 1; i <= 5; i++) {
      expect(await drawer.locator('input[type=search]').count()).toBe(0);
      await drawer.getByLabel('Indirizzo').fill(`www.sito${i}.it/pagina`);
      await drawer.getByLabel('Indirizzo').press('Enter');
    }
    await drawer.locator('input[type=search]').waitFor();
    expect(await drawer.locator('.panel-item-title').first().inputValue()).toBe('sito5.it');
    expect(await drawer.locator('.panel-item-meta').first().textContent()).toBe('https://www.sito5.it/pagina');
    await drawer.locator('input[type=search]').fill('SITO3');
    expect(await drawer.locator('.panel-item').count()).toBe(1);
    await drawer.locator('input[type=search]').fill('nessuno');
    await drawer.getByText('Nessun risultato.').waitFor();
  });

  it('opens the program menu in text fields and nowhere else', async () => {
    const page = await newThesis();
    await page.locator('.chapter-title-field').fill('Titolo da copiare');
    await page.locator('.chapter-title-field').selectText();
    await page.locator('.chapter-title-field').click({ button: 'right' });
    const menu = page.getByRole('menu');
    await menu.waitFor();
    expect(await menu.getByRole('menuitem').allTextContents()).toEqual([
      'TagliaCtrl+X',
      'CopiaCtrl+C',
      'IncollaCtrl+V',
      'Seleziona tuttoCtrl+A',
    ]);
    await page.keyboard.press('Escape');
    await expect.poll(() => menu.count()).toBe(0);
    await page.locator('.side-section h3').first().click({ button: 'right' });
    expect(await menu.count()).toBe(0);
  });

  it('switches the interface language from the application settings and back', async () => {
    const { page } = await ui.open();
    await page.getByRole('button', { name: 'Impostazioni' }).click();
    const dialog = page.locator('[role=dialog]');
    await dialog.getByRole('button', { name: 'English' }).click();
    await page.getByText('Your journey, your thesis.').waitFor();
    expect(await page.locator('html').getAttribute('lang')).toBe('en');
    await dialog.getByRole('button', { name: 'العربية' }).click();
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('rtl');
    await page.getByText('مسيرتك، أطروحتك.').waitFor();
    await dialog.getByRole('button', { name: 'Italiano' }).click();
    await expect.poll(() => page.locator('html').getAttribute('dir')).toBe('ltr');
    await page.getByText('Il tuo percorso, la tua tesi.').waitFor();
  });
  it('keeps damaged stored settings through a change until the student sets them aside', async () => {
    const { page } = await ui.open();
    const damaged = '{"spellcheck": "off", "ltUser": "ada"';
    await page.evaluate((text) => localStorage.setItem('velmar.appSettings', text), damaged);
    await page.reload();
    await page.getByRole('button', { name: 'Impostazioni' }).click();
    const dialog = page.locator('[role=dialog]');
    await dialog.getByRole('alert').getByText('Le impostazioni salvate non si possono leggere', { exact: false }).waitFor();
    await dialog.getByRole('tab', { name: 'Correttore e assistente' }).click();
    await dialog.locator('input[type=radio][value="off"]').check();
    const stored = () =>
      page.evaluate(() => [localStorage.getItem('velmar.appSettings'), localStorage.getItem('velmar.appSettings.unreadable')]);
    expect(await stored()).toEqual([damaged, null]);
    await dialog.getByRole('button', { name: 'Metti da parte e ricomincia' }).click();
    await expect.poll(async () => (await stored())[1]).toBe(damaged);
    expect(JSON.parse((await stored())[0]!).spellcheck).toBe('off');
    expect(await dialog.getByRole('alert').count()).toBe(0);
  });
});
