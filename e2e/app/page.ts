// Driving the web UI of the real app as a person does: clicks and key presses through
// WebDriver (real input events), elements found by their visible text.
import { type AppSession, waitFor } from './harness';

export const Keys = { control: '\uE009', shift: '\uE008', enter: '\uE007', backspace: '\uE003' } as const;

function reference(found: unknown): string | undefined {
  return found && typeof found === 'object' ? Object.values(found as Record<string, string>)[0] : undefined;
}

/** Waits for an element that `finder` (a page script answering an element or null) finds. */
async function element(app: AppSession, what: string, finder: string, ...args: unknown[]): Promise<string> {
  return waitFor(what, async () => reference(await app.execute<unknown>(finder, ...args)), 15_000);
}

/** A visible button whose text (or accessible label) is `text`, inside the last open dialog when `inDialog`. */
export function button(app: AppSession, text: string | RegExp, inDialog = false): Promise<string> {
  const source = typeof text === 'string' ? `^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$` : text.source;
  return element(
    app,
    `the button ${text}`,
    `const [source, inDialog] = arguments;
     const pattern = new RegExp(source);
     const dialogs = document.querySelectorAll('[role="dialog"]');
     const scope = inDialog ? dialogs[dialogs.length - 1] : document;
     if (!scope) return null;
     const found = [...scope.querySelectorAll('button')].find((b) => b.offsetParent !== null && !b.disabled
       && (pattern.test(b.textContent.trim()) || pattern.test(b.getAttribute('aria-label') || ''))) || null;
     // The driver does not scroll inside a dialog's own scrolling body: bring it into view.
     if (found) found.scrollIntoView({ block: 'center' });
     return found;`,
    source,
    inDialog,
  );
}

export async function click(app: AppSession, text: string | RegExp, inDialog = false): Promise<void> {
  await app.driver.click(await button(app, text, inDialog));
}

/** The input inside the label whose text starts with `label`. */
export function field(app: AppSession, label: string): Promise<string> {
  return element(
    app,
    `the field ${label}`,
    `const [label] = arguments;
     const found = [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(label));
     return found ? found.querySelector('input, textarea, select') : null;`,
    label,
  );
}

export async function type(app: AppSession, label: string, text: string): Promise<void> {
  await app.driver.sendKeys(await field(app, label), text);
}

export function css(app: AppSession, selector: string): Promise<string> {
  return element(app, selector, 'return document.querySelector(arguments[0]);', selector);
}

export function pageText(app: AppSession): Promise<string> {
  return app.execute<string>('return document.body.innerText');
}

export async function waitForText(app: AppSession, text: string | RegExp, timeoutMs = 15_000): Promise<string> {
  return waitFor(
    `the text ${text}`,
    async () => {
      const body = await pageText(app);
      return (typeof text === 'string' ? body.includes(text) : text.test(body)) ? body : undefined;
    },
    timeoutMs,
  );
}

export async function waitForNoText(app: AppSession, text: string, timeoutMs = 15_000): Promise<void> {
  await waitFor(`the text ${text} to go`, async () => ((await pageText(app)).includes(text) ? undefined : true), timeoutMs);
}

/** The text of the open dialogs. */
export function dialogText(app: AppSession): Promise<string> {
  return app.execute<string>(`return [...document.querySelectorAll('[role="dialog"]')].map((d) => d.innerText).join('\\n')`);
}
