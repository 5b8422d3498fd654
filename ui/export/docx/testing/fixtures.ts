// Theses for the Word export tests: one with every feature the Word file maps, one made of
// the input that has broken exporters before.

import type { ContentNode, Thesis } from '../../../model/types';
import { fn, h, p, pixel, prose, sampleThesis, txt } from '../../testing/sample';
import { rode } from '../../../citations/testing/sources';

const item = (...blocks: ContentNode[]): ContentNode => ({ type: 'listItem', content: blocks });
const list = (type: 'bulletList' | 'orderedList', ...items: ContentNode[]): ContentNode => ({ type, content: items });
const cite = (id: string, sourceId: string): ContentNode => ({ type: 'cite', attrs: { id, sourceId, locator: '12' } });
const pdfPage = (page: number): ContentNode => ({ type: 'pdfPage', attrs: { attachmentId: 'att0000001', page } });

/**
 * The sample thesis on facing pages, with note-style citations (one of a deleted source),
 * nested and consecutive lists, a list item of two paragraphs, a long footnote and a chapter
 * of two attachment pages followed by text.
 */
export function fullThesis(): Thesis {
  const thesis = sampleThesis({ layout: { mirrored: true } });
  thesis.sources = [rode];
  thesis.attachments = [
    {
      id: 'att0000001',
      addedAt: 1,
      name: 'Questionario.pdf',
      pages: 2,
      sha256: 'ab'.repeat(32),
      pdf: '',
      pageImages: [
        { src: pixel, w: 1, h: 1 },
        { src: pixel, w: 1, h: 1 },
      ],
    },
  ];
  const [, second, third] = thesis.chapters;
  second.content.content!.push(
    p(txt('Come scrive Levi'), cite('cite000001', 'rode'), txt(' e una fonte sparita'), cite('cite000002', 'gone')),
    list(
      'bulletList',
      item(p(txt('Voce puntata')), list('orderedList', item(p(txt('Annidata alfa'))), item(p(txt('Annidata beta'))))),
      item(p(txt('Prima riga della voce')), p(txt('Seconda riga della voce'))),
    ),
    list('orderedList', item(p(txt('Lista uno A'))), item(p(txt('Lista uno B')))),
    list('orderedList', item(p(txt('Lista due A')))),
  );
  third.content.content!.push(
    p(
      txt('Nota lunga qui'),
      fn('fnLong0001', `Una nota lunga che spiega il metodo. ${'Le interviste sono state trascritte e codificate. '.repeat(12)}`),
    ),
    ...prose(6),
  );
  thesis.chapters.push({
    id: 'chapter004',
    title: 'Allegati',
    content: { type: 'doc', content: [p(txt('Il questionario segue.')), pdfPage(1), pdfPage(2), p(txt('Dopo gli allegati'))] },
  } as Thesis['chapters'][number]);
  return thesis;
}

const control = 'Testo\u0001con\u0007controlli\u000b e \uD800 surrogati \uDC00 soli\uFFFE';

/**
 * Broken and extreme input: control characters and lone surrogates everywhere text goes, a
 * figure whose library image was deleted and one whose image cannot be read, broken cross
 * references and deleted sources, an empty chapter, an Arabic chapter, a chapter that is one
 * 200,000-character paragraph and one with 2,000 footnotes.
 */
export function badThesis(): Thesis {
  const thesis = sampleThesis({ meta: { title: `Titolo ${control}`, dedication: control, citationStyle: 'apa' } });
  thesis.sources = [rode];
  const manyNotes: ContentNode[] = [];
  for (let i = 0; i < 200; i++) {
    const content: ContentNode[] = [];
    for (let j = 0; j < 10; j++) content.push(txt(`Frase ${i}.${j} con nota. `), fn(`fnMany${i}x${j}`, `Nota numero ${i * 10 + j + 1}.`));
    manyNotes.push(p(...content));
  }
  thesis.chapters.push(
    {
      id: 'chBad00001',
      title: `Capitolo ${control}`,
      content: {
        type: 'doc',
        content: [
          h(2, 'secBad0001', control),
          p(txt(control), fn('fnBad00001', control), { type: 'xref', attrs: { target: 'nowhere000' } }, cite('citeBad001', 'deleted')),
          { type: 'figure', attrs: { id: 'figBad0001', imageId: 'deleted000', caption: 'Immagine eliminata' } },
          { type: 'figure', attrs: { id: 'figBad0002', src: 'data:image/png;base64,AAAA', caption: `Immagine illeggibile ${control}` } },
          { type: 'figure', attrs: { id: 'figBad0003', src: 'https://example.invalid/nope.png', caption: 'Immagine irraggiungibile' } },
        ],
      },
    } as Thesis['chapters'][number],
    { id: 'chEmpty001', title: 'Vuoto', content: { type: 'doc', content: [] } } as Thesis['chapters'][number],
    {
      id: 'chArabic01',
      title: 'الفصل العربي',
      content: { type: 'doc', content: [h(2, 'secArab001', 'مقدمة البحث'), p(txt('هذا نص عربي طويل يشرح موضوع البحث. '.repeat(20)))] },
    } as Thesis['chapters'][number],
    {
      id: 'chLong0001',
      title: 'Un solo paragrafo',
      content: { type: 'doc', content: [p(txt('parola '.repeat(200_000 / 7)))] },
    } as Thesis['chapters'][number],
    { id: 'chNotes001', title: 'Duemila note', content: { type: 'doc', content: manyNotes } } as Thesis['chapters'][number],
  );
  return thesis;
}
