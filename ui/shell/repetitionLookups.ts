// Where the repetition popover finds alternatives: the user's thesauri for now; the writing
// assistant's online dictionary and AI look-ups join here when they exist.
import type { RepetitionLookups } from '../editor/repetition/RepetitionPopover';
import { loadDictionaries, loadedThesauri } from '../spelling/dictionaries/library';

/** Head words are stored as written: try the word as found, in lower case and capitalised. */
function spellings(word: string): string[] {
  const lower = word.toLowerCase();
  return [...new Set([word, lower, lower.charAt(0).toUpperCase() + lower.slice(1)])];
}

export const repetitionLookups: RepetitionLookups = {
  async synonyms(word, language) {
    await loadDictionaries(language, 'thesaurus');
    const found: string[] = [];
    for (const { thesaurus } of loadedThesauri(language)) {
      for (const head of spellings(word)) found.push(...(thesaurus.get(head)?.synonyms ?? []));
    }
    return found;
  },
  ai: () => null,
};
