// Theses for the ODT, EPUB and web-site tests: the sample thesis with its hard parts added
// (one image in many figures, SVG, a remote image, control characters and lone surrogates,
// a cited source, a transcript appendix with its QR code, an approved chapter), an Arabic
// thesis, and a thesis with nothing in it.

import { bibliographyList } from '../../../citations/entries';
import type { ExportContextOptions } from '../../context';
import { svgDataUrl } from '../../exportview';
import { qrSvg } from '../../qr';
import { fn, h, p, pixel, sampleThesis, txt } from '../../testing/sample';
import type { ContentNode, Source, Thesis } from '../../../model/types';

/** The printed bibliography, as the app gives it to the exporters. */
export const withBibliography: ExportContextOptions = {
  bibliography: (view, notesIndex) =>
    bibliographyList(view, notesIndex, view.meta.docLang).map((item) => ({ sourceId: item.source.id, runs: item.runs })),
};

export const qrImage = svgDataUrl(qrSvg('https://example.org/registrazione', { color: '#111111', background: '#FFFFFF' }));

/** A 2 × 1 GIF. */
export const gif = 'data:image/gif;base64,R0lGODlhAgABAIAAAP///wAAACwAAAAAAgABAAACAoRRADs=';

export const rossi: Source = {
  id: 'srcRossi01',
  type: 'book',
  authors: [{ family: 'Rossi', given: 'Mario' }],
  title: 'Città lente',
  publisher: 'Laterza',
  place: 'Bari',
  year: '2020',
};

const figure = (id: string, attrs: Record<string, unknown>): ContentNode => ({
  type: 'figure',
  attrs: { id, caption: `Figura ${id}`, width: 50, ...attrs },
});

/** Control characters, a lone high and a lone low surrogate, XML's own characters. */
export const hostileText = 'a\u0001b\u0008c\u000bd\u001fe \ud800 f \udfff g & <h> "i" \'j\' \ufffe';

export function richThesis(): Thesis {
  const thesis = sampleThesis({ meta: { qrCodes: 'appendix', title: 'La città lenta\u0007' } });
  const images: ContentNode[] = [];
  for (let i = 0; i < 10; i++) images.push(figure(`figSame00${i}`, { imageId: 'img0000001' }));
  const chapter = {
    id: 'chImages01',
    title: 'Immagini e casi difficili',
    approval: { status: 'approved' },
    content: {
      type: 'doc' as const,
      content: [
        h(2, 'secImg0001', 'Dieci volte la stessa mappa'),
        ...images,
        figure('figInline1', { src: pixel }),
        figure('figSvg0001', { src: qrImage }),
        figure('figGif0001', { src: gif }),
        figure('figRemote1', { src: 'https://example.org/mappa.png' }),
        p(txt(hostileText), fn('fnHostile1', `nota ${hostileText}`)),
        p(txt('Come scrive Rossi'), { type: 'cite', attrs: { id: 'citeRossi1', sourceId: 'srcRossi01', locator: '23' } }, txt('.')),
        h(2, 'secArabic1', 'نص عربي'),
        p(txt('هذا فصل مكتوب باللغة العربية.'), fn('fnArabic01', 'حاشية عربية.')),
      ],
    },
  };
  return {
    ...thesis,
    sources: [rossi],
    chapters: [...thesis.chapters, chapter],
    transcripts: [
      {
        id: 'trans00001',
        title: 'Intervista al sindaco',
        appendix: true,
        publicUrl: 'https://example.org/registrazione',
        durationSec: 754,
        content: { type: 'doc', content: [p(txt('Domanda: come cambia la piazza?'))] },
      },
    ],
  };
}

export function arabicThesis(): Thesis {
  const thesis = sampleThesis({
    meta: {
      title: 'المدينة البطيئة',
      subtitle: 'التنقل اللطيف والفضاء العام',
      author: 'آنا روسي',
      university: 'جامعة بولونيا',
      languages: { primary: 'ar', secondary: [] },
      dedication: '',
      acknowledgements: 'شكرا للجميع.',
    },
  });
  return {
    ...thesis,
    chapters: [
      {
        id: 'chArabic01',
        title: 'مقدمة',
        content: {
          type: 'doc',
          content: [
            h(2, 'secAr00001', 'تعريفات'),
            p(txt('هذا '), txt('نص', 'bold'), txt(' عربي مع حاشية'), fn('fnAr000001', 'حاشية أولى.')),
            figure('figAr00001', { src: pixel }),
          ],
        },
      },
    ],
  };
}

export function emptyThesis(): Thesis {
  const thesis = sampleThesis({
    meta: {
      title: '',
      subtitle: '',
      author: '',
      studentId: '',
      university: '',
      department: '',
      degree: '',
      thesisType: '',
      supervisor: '',
      coSupervisor: '',
      academicYear: '',
      dedication: '',
      acknowledgements: '',
    },
  });
  return { ...thesis, chapters: [], images: [] };
}
