// Converts Word packages off the window's thread.
import { BudgetExceeded } from './budgets';
import { docxToHtml } from './docx';

self.onmessage = async (event: MessageEvent<{ bytes: Uint8Array }>) => {
  try {
    const converted = await docxToHtml(event.data.bytes);
    self.postMessage({ ok: true, ...converted });
  } catch (error) {
    const budget = error instanceof BudgetExceeded ? { budget: error.budget, limit: error.limit } : {};
    self.postMessage({ ok: false, message: error instanceof Error ? error.message : String(error), ...budget });
  }
};
