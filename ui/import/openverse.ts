// The search of openly licensed images (Openverse), through the host's fetch.

import { normalizeLicence, licenceOf, type LicenceId } from './licences';
import { fetchJson } from '../storage/fileops';

export const OPENVERSE_SEARCH = 'https://api.openverse.org/v1/images/';
export const OPENVERSE_PAGE_SIZE = 20;

export type IntendedUse = 'modification' | 'commercial' | 'all';

export interface FoundImage {
  id: string;
  title: string;
  creator: string;
  url: string;
  thumbnail: string;
  landingUrl: string;
  source: string;
  licence: LicenceId;
  licenceVersion: string;
  licenceUrl: string;
}

export interface SearchPage {
  results: FoundImage[];
  /** The page was full: there may be more. */
  more: boolean;
}

/** The search address for a query, page and intended use. */
export function searchAddress(query: string, page: number, use: IntendedUse, base = OPENVERSE_SEARCH): string {
  const params = new URLSearchParams({ q: query.trim(), page_size: String(OPENVERSE_PAGE_SIZE), page: String(page), mature: 'false' });
  if (use === 'modification') params.set('license_type', 'modification');
  if (use === 'commercial') params.set('license_type', 'commercial,modification');
  return `${base}?${params}`;
}

const textOf = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
const httpOnly = (value: unknown) => (/^https?:\/\//i.test(textOf(value)) ? textOf(value) : '');

/** One result of the service's answer, with its licence normalised. */
export function foundImage(raw: Record<string, unknown>): FoundImage | null {
  const url = httpOnly(raw.url);
  if (!url) return null;
  const licence = normalizeLicence(textOf(raw.license));
  return {
    id: textOf(raw.id) || url,
    title: textOf(raw.title),
    creator: textOf(raw.creator),
    url,
    thumbnail: httpOnly(raw.thumbnail),
    landingUrl: httpOnly(raw.foreign_landing_url),
    source: textOf(raw.source) || textOf(raw.provider),
    licence,
    licenceVersion: textOf(raw.license_version),
    licenceUrl: httpOnly(raw.license_url) || licenceOf(licence).url,
  };
}

export async function searchImages(
  query: string,
  page: number,
  use: IntendedUse,
  fetchAnswer: (address: string) => Promise<unknown> = fetchJson,
  base = OPENVERSE_SEARCH,
): Promise<SearchPage> {
  const answer = (await fetchAnswer(searchAddress(query, page, use, base))) as { results?: unknown };
  const list = Array.isArray(answer?.results) ? (answer.results as Array<Record<string, unknown>>) : [];
  const results = list.map(foundImage).filter((found): found is FoundImage => found !== null);
  return { results, more: list.length >= OPENVERSE_PAGE_SIZE };
}
