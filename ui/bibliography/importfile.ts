// Reading a bibliography file chosen by the user: CSL-JSON for names ending in .json,
// BibTeX for anything else.

import { pickTextFile } from '../storage/fileops';
import { parseBibtex } from './bibtex';
import { parseCslJson } from './csljson';
import type { ImportResult } from './imported';

export interface PickedBibliography {
  name: string;
  text: string;
}

export const bibliographyFilter = { name: 'Bibliografia (BibTeX, CSL-JSON)', extensions: ['bib', 'json'] };

/** Asks for a .bib or .json file (native dialog in the app, file input in a browser). */
export async function pickBibliographyFile(): Promise<PickedBibliography | null> {
  const picked = await pickTextFile([bibliographyFilter]);
  return picked ? { name: picked.name, text: picked.text } : null;
}

/** The sources of a bibliography file; throws ImportError when the file cannot be read at all. */
export function parseBibliographyFile(file: PickedBibliography): ImportResult {
  return file.name.toLowerCase().endsWith('.json') ? parseCslJson(file.text) : parseBibtex(file.text);
}
