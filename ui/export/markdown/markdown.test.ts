import { describe, expect, it } from 'vitest';
import { buildExportView } from '../exportview';
import { findAll, pandocBlocks, stringify, type PandocNode } from '../formats/testing/pandoc';
import { fn, h, link, p, pixel, sampleThesis, txt } from '../testing/sample';
import type { ContentNode, Thesis } from '../../model/types';
import { buildMarkdown } from './markdown';

const markdownOf = (thesis: Thesis) => buildMarkdown(buildExportView(thesis, null, 'print'));

function thesisWith(content: ContentNode[], meta: Record<string, unknown> = {}): Thesis {
  const thesis = sampleThesis({ meta });
  return { ...thesis, chapters: [{ id: 'chapter001', title: 'Unico', content: { type: 'doc', content } }] };
}

const blocksOf = (kind: string, blocks: PandocNode[]) => blocks.filter((block) => block.t === kind);

describe('Markdown read back by pandoc', () => {
  const blocks = pandocBlocks(markdownOf(sampleThesis()));

  it('has the title, the chapters at level 1 and the numbered sections below them', () => {
    const headers = blocksOf('Header', blocks).map((block) => {
      const [level, , inlines] = block.c as [number, unknown, unknown];
      return `${level} ${stringify(inlines)}`;
    });
    expect(headers).toEqual([
      '1 La città lenta',
      '1 Introduzione',
      '1 1. Stato dell’arte',
      '2 1.1 Definizioni',
      '3 1.1.1 Un sottoparagrafo',
      '1 2. Risultati',
      '2 2.1 Dati',
      '1 Ringraziamenti',
    ]);
  });

  it('turns every note into a footnote holding its text', () => {
    const notes = findAll(blocks, 'Note').map((note) => stringify((note.c as PandocNode[])[0].c));
    expect(notes).toEqual(['Una nota introduttiva.', 'Nota sulla mappa.', 'Seconda nota.', 'Nota del terzo capitolo.']);
  });

  it('keeps lists, quotes, emphasis and links', () => {
    expect(blocksOf('BulletList', blocks)).toHaveLength(1);
    const [ordered] = blocksOf('OrderedList', blocks);
    expect((ordered.c as [[number]])[0][0]).toBe(3);
    const quotes = blocksOf('BlockQuote', blocks).map((block) => stringify((block.c as PandocNode[])[0].c));
    expect(quotes).toEqual(['A chi cammina.', 'Una citazione <con> & caratteri.']);
    expect(findAll(blocks, 'Emph').map((node) => stringify(node.c))).toContain('città');
    const links = findAll(blocks, 'Link').map((node) => (node.c as [unknown, unknown, [string]])[2][0]);
    expect(links).toContain('https://www.openstreetmap.org/about');
    expect(links).toContain('https://www.youtube.com/watch?v=dQw4w9WgXcQ');
  });
});

describe('Markdown escaping', () => {
  const texts = [
    'prezzo * quantità = 5 * 3',
    'nome_file_lungo e __init__',
    'il comando `ls` e ``doppio``',
    '[non un link](http://x.it) e [^nonnota]',
    'una barra \\ rovescia e \\*',
    'un tag <b>grassetto</b> e <http://auto.link>',
    'H~2~O e x^2^ e $x$ costano $5',
    'scrivere a @rossi o anna@unibo.it',
    'entità &amp; e &#169; restano',
    '# non un titolo',
    '1. non un elenco',
    '2) neppure questo',
    '- né questo',
    '> né una citazione',
    '+ più',
    '---',
    'pagine 10--20, e poi...',
  ];

  it.each(texts)('%s reads back unchanged', (text) => {
    const blocks = pandocBlocks(markdownOf(thesisWith([p(txt(text))])));
    const paragraphs = blocksOf('Para', blocks).map((block) => stringify(block.c));
    expect(paragraphs).toContain(text);
  });

  it('writes marks around words, with spaces outside the markers', () => {
    const markdown = markdownOf(
      thesisWith([
        p(
          txt('uno '),
          txt('grassetto ', 'bold'),
          txt('e corsivo', 'bold', 'italic'),
          txt(' e '),
          txt('barrato', 'strike'),
          txt(' e '),
          txt('sottolineato', 'underline'),
        ),
      ]),
    );
    expect(markdown).toContain('uno **grassetto *e corsivo*** e ~~barrato~~ e sottolineato');
    const para = blocksOf('Para', pandocBlocks(markdown)).find((block) => stringify(block.c).startsWith('uno'));
    expect(findAll(para, 'Strong').map((node) => stringify(node.c))).toEqual(['grassetto e corsivo']);
    expect(findAll(para, 'Emph').map((node) => stringify(node.c))).toEqual(['e corsivo']);
    expect(findAll(para, 'Strikeout').map((node) => stringify(node.c))).toEqual(['barrato']);
  });

  it('keeps a note reference out of the link it follows', () => {
    const markdown = markdownOf(thesisWith([p(link('la mappa', 'https://example.org/a b'), fn('note000001', 'Vedi *qui*.'))]));
    expect(markdown).toContain('[la mappa](https://example.org/a%20b)[^note000001]');
    expect(markdown).toContain('[^note000001]: Vedi \\*qui\\*.');
    const [note] = findAll(pandocBlocks(markdown), 'Note');
    expect(stringify((note.c as PandocNode[])[0].c)).toBe('Vedi *qui*.');
  });

  it('writes hard breaks as two spaces and a newline, indented inside list items', () => {
    const markdown = markdownOf(
      thesisWith([
        {
          type: 'orderedList',
          attrs: { start: 9 },
          content: [
            { type: 'listItem', content: [p(txt('riga uno')), p(txt('secondo paragrafo'))] },
            {
              type: 'listItem',
              content: [
                p(txt('prima'), { type: 'hardBreak' }, txt('dopo')),
                { type: 'bulletList', content: [{ type: 'listItem', content: [p(txt('annidato'))] }] },
              ],
            },
          ],
        },
      ]),
    );
    const [list] = blocksOf('OrderedList', pandocBlocks(markdown));
    const [attrs, items] = list.c as [[number], PandocNode[][]];
    expect(attrs[0]).toBe(9);
    expect(items.map((item) => item.map((block) => block.t))).toEqual([
      ['Para', 'Para'],
      ['Para', 'BulletList'],
    ]);
    expect(stringify(items[1][0].c)).toBe('prima\ndopo');
  });
});

describe('Markdown figures', () => {
  const figure = (attrs: Record<string, unknown>): ContentNode => ({
    type: 'figure',
    attrs: { id: 'fig0000009', caption: 'Una [mappa]', width: 50, ...attrs },
  });

  it.each([
    ['an address on the web', { src: 'https://example.org/map (1).png' }, 'https://example.org/map%20%281%29.png'],
    ['a data address', { src: pixel }, null],
    ['a library image', { imageId: 'img0000001' }, null],
  ])('with %s', (_, attrs, image) => {
    const blocks = pandocBlocks(markdownOf(thesisWith([figure(attrs)])));
    const images = findAll(blocks, 'Image').map((node) => (node.c as [unknown, unknown, [string]])[2][0]);
    expect(images).toEqual(image ? [image] : []);
    const captions = findAll(blocks, 'Emph').map((node) => stringify(node.c));
    expect(captions.some((text) => text.startsWith('Fig. 1.1 — Una [mappa]'))).toBe(true);
  });

  it('credits a library image after its caption', () => {
    expect(markdownOf(thesisWith([figure({ imageId: 'img0000001' })]))).toContain('*Fig. 1.1 — Una \\[mappa\\] (OpenStreetMap, CC BY-SA)*');
  });
});

describe('Markdown front and back matter', () => {
  it('puts the dedication in quotes and the opening acknowledgements before the chapters', () => {
    const markdown = markdownOf(sampleThesis({ meta: { acknowledgementsPosition: 'start' } }));
    expect(
      markdown.startsWith(
        '# La città lenta\n\n*Mobilità dolce e spazio pubblico*\n\nAnna Rossi · Università di Bologna · A.A. 2025/26\n\n> *A chi cammina.*\n>\n> *E a chi aspetta.*\n\n## Ringraziamenti\n\nGrazie a tutti.\n\n# Introduzione',
      ),
    ).toBe(true);
    expect(markdown.endsWith('[^fnChap3001]: Nota del terzo capitolo.\n')).toBe(true);
  });

  it('writes "Tesi" for an empty title and no empty lines for empty metadata', () => {
    const thesis = thesisWith([h(2, 'sec0000001', 'Solo')], {
      title: '',
      subtitle: '',
      author: '',
      university: '',
      academicYear: '',
      dedication: '',
      acknowledgements: '',
    });
    expect(markdownOf(thesis)).toBe('# Tesi\n\n# 1. Unico\n\n## 1.1 Solo\n');
  });
});
