// The licences an image of the thesis can have, how outside names map onto them, and the
// credit line printed under figures.

import type { ImageRecord } from '../model/types';
import { markText, t } from '../text/i18n';

export type LicenceId = 'own' | 'cc0' | 'pdm' | 'by' | 'by-sa' | 'by-nd' | 'by-nc' | 'by-nc-sa' | 'by-nc-nd' | 'permission' | 'unknown';
export type LicenceLevel = 'ok' | 'warn' | 'bad';

export interface Licence {
  id: LicenceId;
  /** Interface texts: pass through `t` when shown. */
  label: string;
  short: string;
  level: LicenceLevel;
  attribution: boolean;
  hint: string;
  /** The Italian deed of the licence; empty when there is none. */
  url: string;
}

const deed = (path: string) => `https://creativecommons.org/${path}/deed.it`;

export const licences: readonly Licence[] = [
  {
    id: 'own',
    label: markText('Opera mia'),
    short: markText('Propria'),
    level: 'ok',
    attribution: false,
    hint: markText('Foto, grafico o disegno realizzato da te.'),
    url: '',
  },
  {
    id: 'cc0',
    label: markText('CC0 – Nessun diritto riservato'),
    short: 'CC0',
    level: 'ok',
    attribution: false,
    hint: markText('Uso libero, anche senza citare l’autore (citarlo resta buona pratica).'),
    url: deed('publicdomain/zero/1.0'),
  },
  {
    id: 'pdm',
    label: markText('Pubblico dominio'),
    short: 'PD',
    level: 'ok',
    attribution: false,
    hint: markText('Opera non più protetta da diritto d’autore.'),
    url: deed('publicdomain/mark/1.0'),
  },
  {
    id: 'by',
    label: markText('CC BY – Attribuzione'),
    short: 'CC BY',
    level: 'ok',
    attribution: true,
    hint: markText('Libera, con attribuzione all’autore e link alla licenza.'),
    url: deed('licenses/by/4.0'),
  },
  {
    id: 'by-sa',
    label: markText('CC BY-SA – Attribuzione, condividi allo stesso modo'),
    short: 'CC BY-SA',
    level: 'ok',
    attribution: true,
    hint: markText('Libera con attribuzione; se la modifichi, l’immagine modificata va rilasciata con la stessa licenza.'),
    url: deed('licenses/by-sa/4.0'),
  },
  {
    id: 'by-nd',
    label: markText('CC BY-ND – Attribuzione, non opere derivate'),
    short: 'CC BY-ND',
    level: 'warn',
    attribution: true,
    hint: markText('Puoi usarla con attribuzione ma NON modificarla (niente ritagli o filtri).'),
    url: deed('licenses/by-nd/4.0'),
  },
  {
    id: 'by-nc',
    label: markText('CC BY-NC – Attribuzione, non commerciale'),
    short: 'CC BY-NC',
    level: 'warn',
    attribution: true,
    hint: markText('Adatta a una tesi; non usarla se la tesi verrà pubblicata a scopo commerciale.'),
    url: deed('licenses/by-nc/4.0'),
  },
  {
    id: 'by-nc-sa',
    label: markText('CC BY-NC-SA – Non commerciale, stessa licenza'),
    short: 'CC BY-NC-SA',
    level: 'warn',
    attribution: true,
    hint: markText('Adatta a una tesi non commerciale; le modifiche vanno condivise con la stessa licenza.'),
    url: deed('licenses/by-nc-sa/4.0'),
  },
  {
    id: 'by-nc-nd',
    label: markText('CC BY-NC-ND – Non commerciale, non modificabile'),
    short: 'CC BY-NC-ND',
    level: 'warn',
    attribution: true,
    hint: markText('Solo uso non commerciale e senza modifiche.'),
    url: deed('licenses/by-nc-nd/4.0'),
  },
  {
    id: 'permission',
    label: markText('Con permesso dell’autore'),
    short: markText('Permesso'),
    level: 'ok',
    attribution: true,
    hint: markText('Conserva la conferma scritta dell’autore.'),
    url: '',
  },
  {
    id: 'unknown',
    label: markText('Licenza sconosciuta'),
    short: markText('Da verificare'),
    level: 'bad',
    attribution: true,
    hint: markText(
      'Diritti non verificati. In una tesi puoi usarla solo come citazione a fini di critica o discussione (art. 70 L. 633/1941), indicando autore e fonte. Meglio cercare un’alternativa libera.',
    ),
    url: '',
  },
];

const byId = new Map<string, Licence>(licences.map((licence) => [licence.id, licence]));

/** The licence of an id; unknown ids count as `unknown`. */
export function licenceOf(id: string): Licence {
  return byId.get(id) ?? byId.get('unknown')!;
}

/** An outside licence name ("CC BY-SA", "cc-by", "publicdomain", "zero") as a licence id. */
export function normalizeLicence(name: string): LicenceId {
  const id = name
    .trim()
    .toLowerCase()
    .replace(/^cc[ -]?/, '');
  if (id === 'cc0' || id === '0' || id === 'zero') return 'cc0';
  if (id === 'pdm' || id === 'publicdomain' || id === 'public domain') return 'pdm';
  // "cc0" loses its "cc" above and arrives here as "0".
  return byId.has(id) ? (id as LicenceId) : 'unknown';
}

/** The host of an address without "www.", or null when it does not parse. */
function sourceHost(address: string): string | null {
  try {
    const host = new URL(address).hostname;
    return host ? host.replace(/^www\./, '') : null;
  } catch {
    return null;
  }
}

/** The credit under a figure: author, licence short name, "via" the source's site. */
export function creditLine(
  image: Pick<ImageRecord, 'license' | 'author' | 'sourceUrl'>,
  translate: (text: string) => string = (s) => s,
): string {
  if (image.license === 'own') return '';
  const parts: string[] = [];
  const author = typeof image.author === 'string' ? image.author.trim() : '';
  if (author) parts.push(author);
  if (image.license !== 'unknown') parts.push(translate(licenceOf(image.license).short));
  const host = image.sourceUrl ? sourceHost(image.sourceUrl) : null;
  if (host) parts.push(`via ${host}`);
  return parts.join(', ');
}

/** What a figure shows of its image's licence: the credit line, the badge's class and the hint. */
export function imageCredit(image: ImageRecord): { credit: string; badgeClass: string; hint: string } | undefined {
  const credit = creditLine(image, t);
  if (!credit && image.license === 'own') return undefined;
  const licence = licenceOf(image.license);
  return { credit, badgeClass: `licence-${licence.level}`, hint: t(licence.hint) };
}
