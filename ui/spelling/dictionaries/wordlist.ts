// Word lists: one correct word per line (or a JSON list), and the speller made from them.

import type { Speller } from '../hunspell/engine';

function extension(name: string): string {
  const m = /\.([^./\\]+)$/.exec(name);
  return m ? m[1].toLowerCase() : '';
}

function unquote(field: string): string {
  const t = field.trim();
  return t.length >= 2 && /^(["']).*\1$/.test(t) ? t.slice(1, -1).trim() : t;
}

function jsonWords(text: string): string[] {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return [];
  }
  if (Array.isArray(data)) {
    return data.flatMap((item) => {
      if (typeof item === 'string') return [item];
      if (item && typeof item === 'object' && typeof (item as { word?: unknown }).word === 'string') {
        return [(item as { word: string }).word];
      }
      return [];
    });
  }
  return data && typeof data === 'object' ? Object.keys(data) : [];
}

/** The words of a word-list file, trimmed, without numbers and duplicates. */
export function parseWordList(name: string, text: string): string[] {
  const ext = extension(name);
  let words: string[];
  if (ext === 'json') {
    words = jsonWords(text).map((w) => w.trim());
  } else {
    words = [];
    for (const raw of text.split(/\r?\n|\r/)) {
      const line = raw.trim();
      if (line === '' || line.startsWith('#') || line.startsWith('//')) continue;
      let word = line;
      if (ext === 'csv') word = unquote(line.split(/[;,]/)[0]);
      else if (ext === 'tsv') word = unquote(line.split('\t')[0]);
      else if (ext === 'dic') word = line.split('/')[0].split('\t')[0].trim();
      words.push(word);
    }
  }
  return [...new Set(words.filter((w) => w !== '' && !/^\d+$/.test(w)))];
}

/** A speller from a plain list: a word is known as written or by its lower-case form. */
export class WordListSpeller implements Speller {
  private readonly exact: Set<string>;
  private readonly lower: Set<string>;

  constructor(words: readonly string[]) {
    this.exact = new Set(words);
    this.lower = new Set(words.map((w) => w.toLowerCase()));
  }

  get count(): number {
    return this.exact.size;
  }

  check(word: string): boolean {
    return this.exact.has(word) || this.lower.has(word.toLowerCase());
  }

  suggest(): string[] {
    return [];
  }

  roots(word: string): string[] {
    return this.check(word) ? [word] : [];
  }
}
