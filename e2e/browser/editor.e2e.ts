// The chapter editor in real Chromium: typing and storing, formatting and undo, hostile
// pasted HTML, footnotes, and switching chapters.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useUiBrowser } from './harness';

const ui = useUiBrowser();

async function openEditor(): Promise<{ page: Page; problems: string[] }> {
  const opened = await ui.open();
  await opened.page.getByLabel('Titolo', { exact: true }).fill('Tesi di prova');
  await opened.page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await opened.page.locator('.ProseMirror').click();
  return opened;
}

const firstChapterWords = (page: Page) => page.locator('.chapter-row').first().locator('.chapter-size').textContent();

describe('the chapter editor', () => {
  it('stores typing, formats, undoes and redoes', async () => {
    const { page, problems } = await openEditor();
    await page.keyboard.type('Uno due tre');
    await expect.poll(() => firstChapterWords(page)).toContain('4 parole'); // with the title "Introduzione"
    await page.keyboard.press('Shift+Home');
    await page.getByRole('button', { name: /Grassetto/ }).click();
    expect(await page.locator('.ProseMirror strong').textContent()).toBe('Uno due tre');
    await page.keyboard.press('Control+z');
    expect(await page.locator('.ProseMirror strong').count()).toBe(0);
    await page.keyboard.press('Control+Shift+z');
    expect(await page.locator('.ProseMirror strong').count()).toBe(1);
    expect(problems).toEqual([]);
  });

  it('cleans pasted HTML: no script runs, headings mapped, unsafe links dropped', async () => {
    const { page } = await openEditor();
    await page.evaluate(() => {
      (window as unknown as { pwned: boolean }).pwned = false;
      const html =
        '<!--[if gte mso 9]>x<![endif]--><h1>Titolo Word</h1><h5>Sotto</h5><p class="MsoNormal">Testo<o:p></o:p></p>' +
        '<img src="x" onerror="window.pwned=true"><script>window.pwned=true</script>' +
        '<p><a href="javascript:window.pwned=true">cattivo</a> <a href="https://example.org">buono</a></p>';
      const data = new DataTransfer();
      data.setData('text/html', html);
      data.setData('text/plain', 'Titolo Word Sotto Testo cattivo buono');
      document
        .querySelector('.ProseMirror')!
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.waitForTimeout(300);
    const result = await page.evaluate(() => ({
      pwned: (window as unknown as { pwned: boolean }).pwned,
      h2: document.querySelector('.ProseMirror h2')?.textContent,
      h3: document.querySelector('.ProseMirror h3')?.textContent,
      links: [...document.querySelectorAll('.ProseMirror a')].map((a) => a.getAttribute('href')),
      text: document.querySelector('.ProseMirror')!.textContent,
    }));
    expect(result.pwned).toBe(false);
    expect(result.h2).toBe('Titolo Word');
    expect(result.h3).toBe('Sotto');
    expect(result.links).toEqual(['https://example.org']);
    expect(result.text).toContain('cattivo');
  });

  it('adds a footnote with Ctrl+Shift+N and numbers it under the page', async () => {
    const { page } = await openEditor();
    await page.keyboard.type('Una frase con nota');
    await page.keyboard.press('Control+Shift+N');
    await page.keyboard.type('Il testo della nota');
    // The note's own text box has the focus, so the typing went there, not into the text.
    await expect.poll(() => page.locator('.chapter-page [data-note] textarea').first().inputValue()).toBe('Il testo della nota');
    const text = await page.locator('.chapter-page').innerText();
    expect(text).toContain('Note del capitolo');
    expect(await page.locator('.ProseMirror').textContent()).not.toContain('Il testo della nota');
  });

  it('scrolls the first note’s text box into view when it is made far down the page', async () => {
    const { page } = await openEditor();
    for (let i = 0; i < 40; i++) await page.keyboard.type(`Riga ${i}\n`);
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Control+Shift+N');
    const box = page.locator('.chapter-page [data-note] textarea').first();
    await expect.poll(() => box.evaluate((element) => document.activeElement === element)).toBe(true);
    await expect
      .poll(() =>
        box.evaluate((element) => {
          const rect = element.getBoundingClientRect();
          return rect.top >= 0 && rect.bottom <= window.innerHeight;
        }),
      )
      .toBe(true);
  });

  it('right click puts the caret on the clicked word, where "Incolla" pastes rich content cleaned', async () => {
    const { page } = await openEditor();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.keyboard.type('Primo Secondo');
    await page.evaluate(async () => {
      (window as unknown as { pwned: boolean }).pwned = false;
      const html = '<p><strong>Forte</strong> <img src="x" onerror="window.pwned=true"></p>';
      await navigator.clipboard.write([
        new ClipboardItem({
          'text/html': new Blob([html], { type: 'text/html' }),
          'text/plain': new Blob(['Forte'], { type: 'text/plain' }),
        }),
      ]);
    });
    const start = await page.evaluate(() => {
      const paragraph = [...document.querySelectorAll('.ProseMirror p')].find((p) => p.textContent?.includes('Primo'))!;
      const range = document.createRange();
      range.setStart(paragraph.firstChild!, 0);
      range.setEnd(paragraph.firstChild!, 1);
      const rect = range.getBoundingClientRect();
      return { x: rect.left + 1, y: rect.top + rect.height / 2 };
    });
    await page.mouse.click(start.x, start.y, { button: 'right' });
    await page.getByRole('menuitem', { name: /Incolla/ }).click();
    await expect.poll(() => page.locator('.ProseMirror strong').textContent()).toBe('Forte');
    const paragraph = await page.locator('.ProseMirror p', { hasText: 'Primo' }).textContent();
    expect(paragraph?.indexOf('Forte')).toBeLessThan(paragraph!.indexOf('Primo'));
    expect(await page.evaluate(() => (window as unknown as { pwned: boolean }).pwned)).toBe(false);
  });

  it('"Colore del foglio" opens the settings at the sheet colour, in view', async () => {
    const { page } = await openEditor();
    await page.getByRole('button', { name: 'Colore del foglio' }).click();
    const section = page.locator('.settings-box', { has: page.getByRole('heading', { name: 'Colore del foglio' }) });
    await expect
      .poll(() =>
        section.evaluate((element) => {
          const rect = element.getBoundingClientRect();
          const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + Math.min(rect.height / 2, 20));
          return rect.top >= 0 && rect.top < window.innerHeight && element.contains(hit);
        }),
      )
      .toBe(true);
  });

  it('stores a chapter at once when switching away and shows the other one', async () => {
    const { page } = await openEditor();
    await page.keyboard.type('Parole del primo capitolo');
    await page.locator('.chapter-row').nth(1).locator('.chapter-main').click();
    await expect.poll(() => page.locator('.chapter-title-field').inputValue()).toBe('Primo capitolo');
    expect(await page.locator('.ProseMirror').textContent()).not.toContain('Parole del primo capitolo');
    expect(await firstChapterWords(page)).toContain('5 parole');
    await page.locator('.chapter-row').first().locator('.chapter-main').click();
    await expect.poll(() => page.locator('.ProseMirror').textContent()).toContain('Parole del primo capitolo');
  });
});
