// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { generateHTML, generateJSON, getSchema, type JSONContent } from '@tiptap/core';
import { contentExtensions } from './schema';
import { doc, p, text } from './testkit';
import { ID_BLOCK_TYPES, ID_INLINE_TYPES } from '../model/blockids';

const extensions = contentExtensions();
const toHTML = (json: JSONContent) => generateHTML(json, extensions);
const fromHTML = (html: string) => generateJSON(html, extensions);

/** Drops attributes that hold their null default, so fixtures list only what matters. */
function compact(node: JSONContent): JSONContent {
  const out: JSONContent = { ...node };
  if (node.attrs) {
    const attrs = Object.fromEntries(Object.entries(node.attrs).filter(([, v]) => v !== null));
    if (Object.keys(attrs).length) out.attrs = attrs;
    else delete out.attrs;
  }
  if (node.content) out.content = node.content.map(compact);
  return out;
}

const firstBlock = (html: string) => compact(fromHTML(html).content![0]);
const inlineOf = (html: string) => compact(fromHTML(html).content![0]).content ?? [];

describe('JSON → HTML → JSON keeps every node', () => {
  const cases: Array<[string, JSONContent, string]> = [
    [
      'paragraph with id and alignment',
      { type: 'paragraph', attrs: { id: 'p1', textAlign: 'justify' }, content: [text('a')] },
      '<p style="text-align: justify;" data-id="p1">a</p>',
    ],
    ['heading level 3', { type: 'heading', attrs: { level: 3, id: 'h1' }, content: [text('Titolo')] }, '<h3 data-id="h1">Titolo</h3>'],
    [
      'bullet list',
      { type: 'bulletList', attrs: { id: 'l1' }, content: [{ type: 'listItem', content: [p(text('x'))] }] },
      '<ul data-id="l1"><li><p>x</p></li></ul>',
    ],
    [
      'ordered list from 3',
      { type: 'orderedList', attrs: { id: 'l2', start: 3 }, content: [{ type: 'listItem', content: [p(text('x'))] }] },
      '<ol data-id="l2" start="3">',
    ],
    ['blockquote', { type: 'blockquote', attrs: { id: 'q1' }, content: [p(text('q'))] }, '<blockquote data-id="q1"><p>q</p></blockquote>'],
    ['rule', { type: 'horizontalRule', attrs: { id: 'r1' } }, '<hr data-id="r1">'],
    [
      'figure from the library',
      { type: 'figure', attrs: { id: 'f1', imageId: 'img1', caption: 'Una mappa', width: 55 } },
      '<figure data-figure="" data-id="f1" data-image-id="img1" data-width="55"><img src="" alt="Una mappa"><figcaption>Una mappa</figcaption></figure>',
    ],
    [
      'figure by address',
      { type: 'figure', attrs: { id: 'f2', src: 'https://example.org/a.png', caption: '', width: 80 } },
      '<img src="https://example.org/a.png" alt="">',
    ],
    [
      'attachment page',
      { type: 'pdfPage', attrs: { id: 'g1', attachmentId: 'att1', page: 4 } },
      '<div data-pdf-page="" data-id="g1" data-attachment="att1" data-page="4"></div>',
    ],
    [
      'survey report',
      { type: 'surveyReport', attrs: { id: 's1', surveyId: 'sv1', reportId: 'rp1' } },
      '<div data-survey-report="" data-id="s1" data-survey="sv1" data-report="rp1"></div>',
    ],
    [
      'video',
      { type: 'youtube', attrs: { id: 'v1', src: 'https://www.youtube.com/watch?v=abcdefghijk', start: 30, width: 560, height: 315 } },
      'src="https://www.youtube-nocookie.com/embed/abcdefghijk?start=30&amp;rel=1"',
    ],
    [
      'translated-view markers',
      { type: 'paragraph', attrs: { id: 'p2', src: 'p1', pending: true, outdated: true }, content: [text('x')] },
      'data-src="p1" data-pending="" data-outdated=""',
    ],
    [
      'anchor',
      p({ type: 'anchor', attrs: { id: 'a1', label: 'Definizione' } }),
      '<span data-anchor="" data-label="Definizione" data-id="a1"></span>',
    ],
    ['xref', p({ type: 'xref', attrs: { target: 'h1' } }), '<a data-xref="" data-target="h1" href="#h1">rimando</a>'],
    [
      'cite',
      p({ type: 'cite', attrs: { id: 'c1', sourceId: 'src1', locator: '23-25' } }),
      '<span data-cite="" data-locator="23-25" data-id="c1" data-source="src1"></span>',
    ],
    [
      'footnote',
      p({ type: 'footnote', attrs: { id: 'n1', text: 'Si veda «oltre».' } }),
      '<sup data-footnote="" data-text="Si veda «oltre»." data-id="n1"></sup>',
    ],
    [
      'marks and line break',
      p(text('a', 'bold', 'italic'), { type: 'hardBreak' }, text('b', 'strike', 'underline')),
      '<strong><em>a</em></strong><br><s><u>b</u></s>',
    ],
    [
      'link',
      p({
        type: 'text',
        text: 'sito',
        marks: [
          { type: 'link', attrs: { href: 'https://example.org', target: null, rel: 'noopener noreferrer', class: null, title: null } },
        ],
      }),
      '<a rel="noopener noreferrer" href="https://example.org">sito</a>',
    ],
  ];

  it.each(cases)('%s', (_name, block, html) => {
    const written = toHTML(doc(block));
    expect(written).toContain(html);
    expect(compact(fromHTML(written).content![0])).toEqual(compact(block));
  });

  it('writes a heading level outside 2 and 3 as a section', () => {
    expect(toHTML(doc({ type: 'heading', attrs: { level: 1 }, content: [text('T')] }))).toBe('<h2>T</h2>');
  });

  it('writes the list start only when it is not 1', () => {
    expect(toHTML(doc({ type: 'orderedList', attrs: { start: 1 }, content: [{ type: 'listItem', content: [p(text('x'))] }] }))).toContain(
      '<ol>',
    );
  });

  it('drops attributes the schema does not declare', () => {
    const json = fromHTML(toHTML(doc({ type: 'paragraph', attrs: { id: 'p1', colour: 'red' }, content: [text('x')] })));
    expect(Object.keys(json.content![0].attrs!)).not.toContain('colour');
  });
});

describe('node ids', () => {
  it('the schema declares an id on exactly the node types the model lists as carrying one', () => {
    const schema = getSchema(extensions);
    const withId = Object.values(schema.nodes).filter((type) => type.spec.attrs && 'id' in type.spec.attrs);
    expect(withId.map((type) => type.name).sort()).toEqual([...ID_BLOCK_TYPES, ...ID_INLINE_TYPES].sort());
  });
});

describe('parse rules', () => {
  const bold = [{ type: 'bold' }];
  const markCases: Array<[string, string, JSONContent[]]> = [
    ['strong', '<p><strong>x</strong></p>', [{ type: 'text', text: 'x', marks: bold }]],
    ['b', '<p><b>x</b></p>', [{ type: 'text', text: 'x', marks: bold }]],
    ['b with normal weight (office wrapper)', '<p><b style="font-weight:normal">x</b></p>', [{ type: 'text', text: 'x' }]],
    ['font-weight bold', '<p><span style="font-weight:bold">x</span></p>', [{ type: 'text', text: 'x', marks: bold }]],
    ['font-weight bolder', '<p><span style="font-weight:bolder">x</span></p>', [{ type: 'text', text: 'x', marks: bold }]],
    ['font-weight 700', '<p><span style="font-weight:700">x</span></p>', [{ type: 'text', text: 'x', marks: bold }]],
    ['font-weight 300', '<p><span style="font-weight:300">x</span></p>', [{ type: 'text', text: 'x' }]],
    [
      'font-weight 400 inside strong clears bold',
      '<p><strong>a<span style="font-weight:400">b</span></strong></p>',
      [
        { type: 'text', text: 'a', marks: bold },
        { type: 'text', text: 'b' },
      ],
    ],
    ['javascript link dropped', '<p><a href="javascript:alert(1)">x</a></p>', [{ type: 'text', text: 'x' }]],
    ['obfuscated javascript link dropped', '<p><a href="java&#10;script:alert(1)">x</a></p>', [{ type: 'text', text: 'x' }]],
    ['data link dropped', '<p><a href="data:text/html,hi">x</a></p>', [{ type: 'text', text: 'x' }]],
    ['relative link dropped', '<p><a href="pagina.html">x</a></p>', [{ type: 'text', text: 'x' }]],
    ['ftp link dropped', '<p><a href="ftp://example.org">x</a></p>', [{ type: 'text', text: 'x' }]],
  ];

  it.each(markCases)('%s', (_name, html, expected) => {
    expect(inlineOf(html)).toEqual(expected);
  });

  it.each([['https://example.org'], ['HTTP://example.org'], ['mailto:a@example.org'], ['#sezione']])('keeps the link %s', (href) => {
    const [node] = inlineOf(`<p><a href="${href}">x</a></p>`);
    expect(node.marks?.[0]).toMatchObject({ type: 'link', attrs: { href } });
  });

  const blockCases: Array<[string, string, JSONContent]> = [
    [
      'bare image with title and no alt',
      '<img src="https://e.org/a.png" title="Il porto">',
      { type: 'figure', attrs: { src: 'https://e.org/a.png', caption: 'Il porto', width: 80 } },
    ],
    [
      'figure with figcaption',
      '<figure><img src="https://e.org/a.png"><figcaption>  Il molo \n</figcaption></figure>',
      { type: 'figure', attrs: { src: 'https://e.org/a.png', caption: 'Il molo', width: 80 } },
    ],
    [
      'figure alt wins over title',
      '<figure data-figure data-width="40"><img src="x.png" alt="A" title="B"></figure>',
      { type: 'figure', attrs: { src: 'x.png', caption: 'A', width: 40 } },
    ],
    [
      'bad figure width',
      '<figure data-figure data-width="ampia"><img src="x.png"></figure>',
      { type: 'figure', attrs: { src: 'x.png', caption: '', width: 80 } },
    ],
    ['figure without image is not a figure', '<figure><p>testo</p></figure>', p(text('testo'))],
    ['alignment center', '<p style="text-align:center">x</p>', { type: 'paragraph', attrs: { textAlign: 'center' }, content: [text('x')] }],
    ['unknown alignment ignored', '<p style="text-align:start">x</p>', p(text('x'))],
    ['h1 is not a heading', '<h1>x</h1>', p(text('x'))],
    ['h4 is not a heading', '<h4>x</h4>', p(text('x'))],
    [
      'bad page number',
      '<div data-pdf-page data-attachment="a" data-page="zero"></div>',
      { type: 'pdfPage', attrs: { attachmentId: 'a', page: 1 } },
    ],
  ];

  it.each(blockCases)('%s', (_name, html, expected) => {
    expect(firstBlock(html)).toEqual(expected);
  });

  it.each([
    ['footnote text from data-text', '<p><sup data-footnote data-text="uno">9</sup></p>', { type: 'footnote', attrs: { text: 'uno' } }],
    ['footnote text from element text', '<p><sup data-footnote>due</sup></p>', { type: 'footnote', attrs: { text: 'due' } }],
    ['xref is not a link', '<p><a data-xref data-target="h9" href="#h9">rimando</a></p>', { type: 'xref', attrs: { target: 'h9' } }],
    ['anchor default label', '<p><span data-anchor data-id="a1"></span></p>', { type: 'anchor', attrs: { id: 'a1', label: 'Segnalibro' } }],
    ['cite default locator', '<p><span data-cite data-source="s1"></span></p>', { type: 'cite', attrs: { sourceId: 's1', locator: '' } }],
  ])('%s', (_name, html, expected) => {
    expect(inlineOf(html)[0]).toEqual(expected);
  });
});
