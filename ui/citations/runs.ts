// Formatted text as a list of runs (text and an italic flag), and its two renderings.

import type { TextRun } from '../model/types';
import { escapeHtml } from '../text/escape';

/** Collects runs, merging neighbours of the same kind and dropping empty texts. */
export class RunList {
  readonly runs: TextRun[] = [];

  add(text: string, italic = false): this {
    if (!text) return this;
    const last = this.runs[this.runs.length - 1];
    if (last && Boolean(last.italic) === italic)
      this.runs[this.runs.length - 1] = italic ? { text: last.text + text, italic } : { text: last.text + text };
    else this.runs.push(italic ? { text, italic } : { text });
    return this;
  }

  italic(text: string): this {
    return this.add(text, true);
  }

  addRuns(runs: readonly TextRun[]): this {
    for (const run of runs) this.add(run.text, Boolean(run.italic));
    return this;
  }

  get text(): string {
    return runsText(this.runs);
  }

  /** Drops white space at the end. */
  trimEnd(): this {
    while (this.runs.length) {
      const last = this.runs[this.runs.length - 1];
      const trimmed = last.text.replace(/\s+$/u, '');
      if (trimmed) {
        this.runs[this.runs.length - 1] = { ...last, text: trimmed };
        break;
      }
      this.runs.pop();
    }
    return this;
  }

  /** Ends the text with "." unless it already ends with ".", "!" or "?"; a final "," becomes ".". */
  endSentence(): this {
    this.trimEnd();
    const last = this.runs[this.runs.length - 1];
    if (!last) return this;
    if (last.text.endsWith(',') || last.text.endsWith(';') || last.text.endsWith(':')) {
      this.runs[this.runs.length - 1] = { ...last, text: last.text.slice(0, -1) };
      this.trimEnd();
    }
    // A closing quotation mark after the stop (MLA and Chicago titles) still ends the sentence.
    if (!/[.!?][\u00bb\u201c\u201d"']?$/u.test(this.text)) this.add('.');
    return this;
  }
}

export function runsText(runs: readonly TextRun[]): string {
  let text = '';
  for (const run of runs) text += run.text;
  return text;
}

/** HTML of runs: every text escaped, italic runs inside `<i>`. */
export function runsToHtml(runs: readonly TextRun[]): string {
  return runs.map((run) => (run.italic ? `<i>${escapeHtml(run.text)}</i>` : escapeHtml(run.text))).join('');
}

/** Markdown-like text of runs: italic runs between `*`. */
export function runsToMarkdown(runs: readonly TextRun[]): string {
  return runs.map((run) => (run.italic ? `*${run.text}*` : run.text)).join('');
}
