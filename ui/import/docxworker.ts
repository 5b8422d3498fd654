// Word conversion in a worker where the engine has module workers; in the thread otherwise.

import { BudgetExceeded, type BudgetName } from './budgets';
import { docxToHtml, type ConvertedDocx } from './docx';

type Answer = ({ ok: true } & ConvertedDocx) | { ok: false; message: string; budget?: BudgetName; limit?: number };

function inWorker(bytes: Uint8Array): Promise<ConvertedDocx> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./docx.worker.ts', import.meta.url), { type: 'module' });
    const finish = () => worker.terminate();
    worker.onmessage = (event: MessageEvent<Answer>) => {
      finish();
      const answer = event.data;
      if (answer.ok) resolve({ html: answer.html, coreTitle: answer.coreTitle });
      else if (answer.budget && answer.limit !== undefined) reject(new BudgetExceeded(answer.budget, answer.limit));
      else reject(new Error(answer.message));
    };
    worker.onerror = (event) => {
      finish();
      event.preventDefault();
      reject(new Error('worker'));
    };
    worker.postMessage({ bytes });
  });
}

/** Converts a Word package, off the thread when possible. */
export async function convertDocx(bytes: Uint8Array): Promise<ConvertedDocx> {
  if (typeof Worker === 'undefined' || typeof window === 'undefined') return docxToHtml(bytes);
  try {
    return await inWorker(bytes);
  } catch (error) {
    if (error instanceof Error && error.message === 'worker') return docxToHtml(bytes);
    throw error;
  }
}
