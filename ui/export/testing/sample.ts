// A small thesis for the export tests: every node type, footnotes, cross references
// (one broken), a link used twice, a video, a figure with a library image and one without.

import { normalizeThesis } from '../../model/thesis';
import type { ContentNode, Thesis } from '../../model/types';

export const p = (...content: ContentNode[]): ContentNode => ({ type: 'paragraph', content });
export const txt = (text: string, ...marks: string[]): ContentNode => ({
  type: 'text',
  text,
  ...(marks.length ? { marks: marks.map((type) => ({ type })) } : {}),
});
export const link = (text: string, href: string): ContentNode => ({ type: 'text', text, marks: [{ type: 'link', attrs: { href } }] });
export const h = (level: number, id: string, text: string): ContentNode => ({
  type: 'heading',
  attrs: { level, id },
  content: [txt(text)],
});
export const fn = (id: string, text: string): ContentNode => ({ type: 'footnote', attrs: { id, text } });
export const xref = (target: string): ContentNode => ({ type: 'xref', attrs: { target } });

/** A one-pixel PNG. */
export const pixel =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

/** Words to fill a chapter with `n` paragraphs of ordinary prose. */
export function prose(
  n: number,
  seed = 'Il paesaggio della mobilità dolce cambia le abitudini di chi vive la città ogni giorno',
): ContentNode[] {
  return Array.from({ length: n }, (_, i) =>
    p(
      txt(
        `${seed}, paragrafo ${i + 1}: ${'si osserva come gli spostamenti brevi diventino occasioni di incontro e di cura del luogo. '.repeat(4)}`,
      ),
    ),
  );
}

export function sampleThesis(overrides: { meta?: Record<string, unknown>; layout?: Record<string, unknown> } = {}): Thesis {
  return normalizeThesis({
    id: 'thesis0001',
    meta: {
      title: 'La città lenta',
      subtitle: 'Mobilità dolce e spazio pubblico',
      author: 'Anna Rossi',
      studentId: '123456',
      university: 'Università di Bologna',
      department: 'Dipartimento di Architettura',
      degree: 'Urbanistica',
      supervisor: 'Prof. Marco Bianchi',
      coSupervisor: 'Dott.ssa Lucia Verdi',
      academicYear: '2025/26',
      dedication: 'A chi cammina.\n\nE a chi aspetta.',
      acknowledgements: 'Grazie a tutti.',
      ...overrides.meta,
    },
    layout: { ...overrides.layout },
    images: [
      {
        id: 'img0000001',
        addedAt: 1,
        name: 'mappa',
        src: pixel,
        width: 1,
        height: 1,
        license: 'cc-by-sa',
        author: 'OpenStreetMap',
        sourceUrl: '',
        licenseUrl: 'https://creativecommons.org/licenses/by-sa/4.0/',
        licenseVerified: true,
      },
    ],
    chapters: [
      {
        id: 'chIntro001',
        title: 'Introduzione',
        numbered: false,
        content: {
          type: 'doc',
          content: [
            p(txt('Questa tesi parla di '), txt('città', 'italic'), txt('.'), fn('fnIntro001', 'Una nota introduttiva.')),
            ...prose(2),
          ],
        },
      },
      {
        id: 'chapter002',
        title: 'Stato dell’arte',
        content: {
          type: 'doc',
          content: [
            h(2, 'sec0000001', 'Definizioni'),
            p(
              txt('Vedi '),
              xref('sec0000002'),
              txt(' e '),
              xref('fig0000001'),
              txt(' e '),
              xref('chapter003'),
              txt(' e '),
              xref('gone000000'),
              txt('.'),
            ),
            p(
              txt('Il sito '),
              link('OpenStreetMap', 'https://www.openstreetmap.org/about'),
              txt(' e di nuovo '),
              link('la mappa', 'https://www.openstreetmap.org/about'),
              fn('fnChap2001', 'Nota sulla mappa.'),
            ),
            ...prose(3),
            h(3, 'sec0000002', 'Un sottoparagrafo'),
            { type: 'figure', attrs: { id: 'fig0000001', imageId: 'img0000001', caption: 'Mappa del centro', width: 60 } },
            { type: 'figure', attrs: { id: 'fig0000002', imageId: 'missing000', caption: 'Immagine persa', width: 50 } },
            {
              type: 'bulletList',
              content: [
                { type: 'listItem', content: [p(txt('primo'))] },
                { type: 'listItem', content: [p(txt('secondo'))] },
              ],
            },
            { type: 'orderedList', attrs: { start: 3 }, content: [{ type: 'listItem', content: [p(txt('terzo'))] }] },
            { type: 'blockquote', content: [p(txt('Una citazione <con> & caratteri.'))] },
            { type: 'horizontalRule' },
            p(txt('Segnalibro qui'), { type: 'anchor', attrs: { id: 'anc0000001', label: 'Qui' } }, fn('fnChap2002', 'Seconda nota.')),
          ],
        },
      },
      {
        id: 'chapter003',
        title: 'Risultati',
        content: {
          type: 'doc',
          content: [
            h(2, 'sec0000003', 'Dati'),
            p(link('OpenStreetMap', 'https://www.openstreetmap.org/about'), fn('fnChap3001', 'Nota del terzo capitolo.')),
            { type: 'youtube', attrs: { src: 'https://www.youtube.com/watch?v=dQw4w9WgXcQ' } },
            p(),
            ...prose(2),
          ],
        },
      },
    ],
  });
}
