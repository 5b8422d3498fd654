// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { buildExportContext } from './context';
import { buildExportView } from './exportview';
import { buildDocumentHtml, wrapDocument, type DocumentOptions } from './html';
import { sampleThesis, p, txt } from './testing/sample';
import type { Thesis } from '../model/types';

function render(thesis: Thesis, mode: 'print' | 'web' = 'print', options: DocumentOptions = {}, lang: string | null = null) {
  const view = buildExportView(thesis, lang, mode);
  const ctx = buildExportContext(view, mode, {
    bibliography: (v) =>
      v.sources.map((source) => ({ sourceId: source.id, runs: [{ text: String(source.title) }, { text: ' (opera)', italic: true }] })),
  });
  const html = wrapDocument(buildDocumentHtml(ctx, options), view.meta.docLang);
  const doc = new DOMParser().parseFromString(`<!doctype html><body>${html}</body>`, 'text/html');
  return { html, doc, $: (s: string) => doc.querySelector(s), $$: (s: string) => Array.from(doc.querySelectorAll<HTMLElement>(s)) };
}

describe('document sections', () => {
  it('writes the sections in order with their classes and ids', () => {
    const thesis = sampleThesis();
    thesis.sources = [{ id: 'src0000001', title: 'Città e cammino' }];
    const { $$ } = render(thesis);
    const order = $$('.gx-doc > *').map(
      (el) => `${el.tagName.toLowerCase()}.${el.className.split(' ').join('.')}${el.id ? '#' + el.id : ''}`,
    );
    expect(order).toEqual([
      'section.gx-title-page',
      'section.gx-dedication',
      'nav.gx-toc#indice',
      'section.gx-chapter.gx-first-chapter#g-chIntro001',
      'section.gx-chapter#g-chapter002',
      'section.gx-chapter#g-chapter003',
      'section.gx-bib#bibliografia',
      'section.gx-ack.gx-ack-end#ringraziamenti',
    ]);
  });

  it('fills the title page and leaves out unset lines', () => {
    const full = render(sampleThesis());
    expect(full.$('.gx-uni')!.textContent).toBe('Università di Bologna');
    expect(full.$('.gx-degree')!.textContent).toBe('Corso di laurea in Urbanistica');
    expect(full.$('h1.gx-thesis-title')!.textContent).toBe('La città lenta');
    expect(full.$('.gx-role-co')!.textContent).toBe('Correlatore');
    expect(full.$('.gx-matricola')!.textContent).toBe('Matricola 123456');
    expect(full.$('.gx-year')!.textContent).toBe('Anno accademico 2025/26');
    const bare = render(sampleThesis({ meta: { title: '', university: '', coSupervisor: '', studentId: '' } }));
    expect(bare.$('h1.gx-thesis-title')!.textContent).toBe('Tesi senza titolo');
    expect(bare.$('.gx-uni')).toBeNull();
    expect(bare.$('.gx-role-co')).toBeNull();
    expect(bare.$('.gx-matricola')).toBeNull();
  });

  it('splits the dedication at blank lines and keeps line breaks', () => {
    const { $$ } = render(sampleThesis({ meta: { dedication: 'A chi cammina\npiano.\n\nE a chi aspetta.' } }));
    const paragraphs = $$('.gx-dedication p');
    expect(paragraphs.map((el) => el.innerHTML)).toEqual(['A chi cammina<br>piano.', 'E a chi aspetta.']);
  });

  it('places the acknowledgements at the start when asked', () => {
    const { $$ } = render(sampleThesis({ meta: { acknowledgementsPosition: 'start' } }));
    const classes = $$('.gx-doc > *').map((el) => el.className);
    expect(classes.indexOf('gx-ack gx-ack-start')).toBe(2);
    expect($$('.gx-ack-end')).toHaveLength(0);
    expect($$('.gx-toc a').map((a) => a.getAttribute('href'))).not.toContain('#ringraziamenti');
  });

  it('lists chapters and sections in the contents with page slots in print mode only', () => {
    const thesis = sampleThesis();
    const print = render(thesis);
    const rows = print
      .$$('.gx-toc li')
      .map((li) => [li.className, li.querySelector('.gx-toc-num')?.textContent ?? '', li.querySelector('.gx-toc-title')!.textContent]);
    expect(rows).toEqual([
      ['gx-toc-l1', '', 'Introduzione'],
      ['gx-toc-l1', '1', 'Stato dell’arte'],
      ['gx-toc-l2', '1.1', 'Definizioni'],
      ['gx-toc-l3', '1.1.1', 'Un sottoparagrafo'],
      ['gx-toc-l1', '2', 'Risultati'],
      ['gx-toc-l2', '2.1', 'Dati'],
      ['gx-toc-l1', '', 'Ringraziamenti'],
    ]);
    expect(print.$('.gx-toc-l2 .gx-toc-page')!.getAttribute('data-href')).toBe('#g-sec0000001');
    expect(render(thesis, 'web').$$('.gx-toc-page')).toHaveLength(0);
  });

  it('prints chosen chapters alone with their own numbers, without the back matter when asked', () => {
    const { $$ } = render(sampleThesis(), 'print', { chapters: new Set(['chapter003']), back: false });
    expect($$('.gx-chapter').map((el) => el.id)).toEqual(['g-chapter003']);
    expect($$('.gx-toc .gx-toc-num').map((el) => el.textContent)).toEqual(['2', '2.1']);
    expect($$('.gx-ack-end')).toHaveLength(0);
  });
});

describe('content mapping', () => {
  it('numbers headings and marks chapters with the running head', () => {
    const { $, $$ } = render(sampleThesis());
    const h2 = $('#g-sec0000001')!;
    expect(h2.tagName).toBe('H2');
    expect(h2.className).toBe('gx-h2');
    expect(h2.querySelector('.gx-num')!.textContent).toBe('1.1');
    expect($('#g-sec0000002')!.className).toBe('gx-h3');
    expect($$('.gx-running').map((el) => el.textContent)).toContain('1. Stato dell’arte');
    expect($('#g-chIntro001 .gx-running')!.textContent).toBe('Introduzione');
    expect($('#g-chIntro001 .gx-chapter-kicker')).toBeNull();
    expect($('#g-chapter002 .gx-chapter-kicker')!.textContent).toBe('Capitolo 1');
    expect($('#g-chapter002')!.getAttribute('style')).toContain("--ch:'1.'");
    expect($('#g-chapter002')!.getAttribute('data-chapter-id')).toBe('chapter002');
  });

  it('writes cross references with page slots and marks broken ones', () => {
    const { $$ } = render(sampleThesis());
    const refs = $$('#g-chapter002 p')[0];
    const links = Array.from(refs.querySelectorAll('a.gx-xref')).map((a) => [
      a.getAttribute('href'),
      a.textContent,
      a.nextElementSibling?.className === 'gx-xref-page',
    ]);
    expect(links).toEqual([
      ['#g-sec0000002', '§ 1.1.1', true],
      ['#g-fig0000001', 'Fig. 1.1', true],
      ['#g-chapter003', 'Capitolo 2', false],
    ]);
    expect(refs.querySelector('.gx-xref-broken')!.textContent).toBe('[rimando non valido]');
    const web = render(sampleThesis(), 'web');
    expect(web.$$('.gx-xref-page')).toHaveLength(0);
  });

  it('writes print footnotes inline and web footnotes as chapter endnotes', () => {
    const print = render(sampleThesis());
    const chapter2 = print.$('#g-chapter002')!;
    expect(
      Array.from(chapter2.querySelectorAll('.gx-fn')).map((el) => [el.querySelector('.gx-fn-num')!.textContent, el.textContent]),
    ).toEqual([
      ['1', '1Nota sulla mappa.'],
      ['2', '2Seconda nota.'],
    ]);
    expect(chapter2.querySelector('.gx-fn')!.previousElementSibling!.className).toBe('gx-fn-call');
    // Numbering starts again in each chapter.
    expect(print.$('#g-chapter003 .gx-fn-call')!.textContent).toBe('1');
    const web = render(sampleThesis(), 'web');
    expect(web.$$('.gx-fn')).toHaveLength(0);
    const call = web.$('#g-chapter002 sup.gx-fn-call')!;
    expect(call.id).toBe('fnref-fnChap2001');
    expect(call.querySelector('a')!.getAttribute('href')).toBe('#fn-fnChap2001');
    expect(web.$('#g-chapter002 .gx-endnotes #fn-fnChap2001')!.textContent).toContain('Nota sulla mappa.');
  });

  it('maps figures, lists, quotes and escapes text', () => {
    const { $, html } = render(sampleThesis());
    const figure = $('#g-fig0000001')!;
    expect(figure.getAttribute('style')).toBe('width:60%');
    expect(figure.querySelector('img')!.getAttribute('alt')).toBe('Mappa del centro');
    expect(figure.querySelector('.gx-fig-label')!.textContent).toBe('Fig. 1.1');
    expect(figure.querySelector('figcaption')!.textContent).toBe('Fig. 1.1 — Mappa del centro (OpenStreetMap, CC BY-SA)');
    expect(figure.querySelector('.gx-credit a')!.getAttribute('href')).toBe('https://creativecommons.org/licenses/by-sa/4.0/');
    const lost = $('#g-fig0000002')!;
    expect(lost.querySelector('img')).toBeNull();
    expect(lost.querySelector('figcaption')!.textContent).toBe('Fig. 1.2 — Immagine persa');
    expect($('ol')!.getAttribute('start')).toBe('3');
    expect($('blockquote p')!.textContent).toBe('Una citazione <con> & caratteri.');
    expect(html).toContain('Una citazione &lt;con&gt; &amp; caratteri.');
    expect($('span.gx-anchor#g-anc0000001')).not.toBeNull();
    expect($('#g-chapter003 p:nth-of-type(3)')!.innerHTML).toBe('&nbsp;');
  });

  it('gives an address one QR box per chapter and a call at every occurrence', () => {
    const { $$, $ } = render(sampleThesis());
    const chapter2 = $('#g-chapter002')!;
    expect(Array.from(chapter2.querySelectorAll('.gx-qr-call')).map((el) => el.textContent)).toEqual(['1', '1']);
    expect(chapter2.querySelectorAll('.gx-qr .gx-qr-box')).toHaveLength(1);
    expect(chapter2.querySelector('.gx-qr-box .gx-qr-url')!.textContent).toBe('openstreetmap.org/about');
    // The box sits at the end of its paragraph.
    expect(chapter2.querySelector('.gx-qr')!.parentElement!.tagName).toBe('P');
    const chapter3 = $('#g-chapter003')!;
    expect(chapter3.querySelectorAll('.gx-qr-box')).toHaveLength(2);
    expect(chapter3.querySelector('.gx-video-link')!.textContent).toContain('▶ Video: youtube.com/watch?v=dQw4w9WgXcQ');
    expect($$('.gx-qr-svg').every((svg) => svg.getAttribute('aria-label') === 'Codice QR')).toBe(true);
  });

  it('collects QR codes in an appendix instead when asked, and none when off', () => {
    const appendix = render(sampleThesis({ meta: { qrCodes: 'appendix' } }));
    expect(appendix.$$('.gx-qr-box')).toHaveLength(0);
    expect(appendix.$$('.gx-qr-appendix .gx-qr-card b').map((b) => b.textContent)).toEqual(['QR 1', 'QR 2']);
    expect(appendix.$$('.gx-toc a').map((a) => a.getAttribute('href'))).toContain('#collegamenti');
    const off = render(sampleThesis({ meta: { qrCodes: 'off' } }));
    expect(off.$$('.gx-qr-call, .gx-qr, .gx-qr-appendix')).toHaveLength(0);
  });

  it('embeds recognisable videos in web mode', () => {
    const web = render(sampleThesis(), 'web');
    expect(web.$('.gx-video iframe')!.getAttribute('src')).toBe('https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ');
    expect(web.$$('.gx-qr-call')).toHaveLength(0);
  });

  it('drops link addresses that are not web, mail or internal', () => {
    const thesis = sampleThesis();
    thesis.chapters[0].content.content.push(
      p({ type: 'text', text: 'clic', marks: [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }] }),
    );
    const { html } = render(thesis);
    expect(html).not.toContain('javascript:');
  });
});

describe('languages', () => {
  it('sets the direction and labels of a right-to-left secondary language', () => {
    const thesis = sampleThesis({ meta: { languages: { primary: 'it', secondary: ['ar'] } } });
    thesis.metaTranslations = { ar: { title: { text: 'المدينة البطيئة', hash: 'x', manual: true } } };
    thesis.chapters[1].translations = { ar: { title: 'حالة المعرفة', blocks: {} } };
    const { $, doc } = render(thesis, 'print', {}, 'ar');
    expect(doc.querySelector('.gx-doc')!.getAttribute('lang')).toBe('ar');
    expect($('h1.gx-thesis-title')!.textContent).toBe('المدينة البطيئة');
    expect($('#g-chapter002 .gx-chapter-title')!.textContent).toBe('حالة المعرفة');
    expect($('#g-chapter002 .gx-chapter-kicker')!.textContent).toBe('الفصل 1');
    expect($('.gx-toc .gx-front-title')!.textContent).toBe('المحتويات');
  });

  it('uses stored block translations and keeps untranslated blocks', () => {
    const thesis = sampleThesis({ meta: { languages: { primary: 'it', secondary: ['en'] } } });
    const chapter = thesis.chapters[0];
    chapter.content = {
      type: 'doc',
      content: [
        { ...p(txt('Ciao')), attrs: { id: 'blk0000001' } },
        { ...p(txt('Resto')), attrs: { id: 'blk0000002' } },
      ],
    };
    chapter.translations = {
      en: {
        blocks: {
          blk0000001: {
            nodes: [{ ...p(txt('Hello')), attrs: { src: 'blk0000001', pending: true } }],
            hash: '',
            manual: false,
            engine: 'x',
            at: 0,
          },
        },
      },
    };
    const { $$ } = render(thesis, 'print', {}, 'en');
    expect($$('#g-chIntro001 p').map((el) => el.textContent)).toEqual(['Hello', 'Resto']);
  });

  it('appends transcript appendices with a QR figure in print', () => {
    const thesis = sampleThesis();
    thesis.transcripts = [
      {
        id: 'tr00000001',
        appendix: true,
        title: 'Intervista 1',
        fileName: 'int1.mp3',
        durationSec: 3725,
        engine: 'Whisper',
        publicUrl: 'https://example.org/a.mp3',
        content: { type: 'doc', content: [p(txt('Domanda.'))] },
      },
    ];
    const { $ } = render(thesis);
    const appx = $('#g-appx-tr00000001')!;
    expect(appx.querySelector('.gx-chapter-title')!.textContent).toBe('Appendice A — Intervista 1');
    expect(appx.textContent).toContain('Durata: 1:02:05');
    expect(appx.querySelector('figure img')!.getAttribute('src')).toMatch(/^data:image\/svg\+xml/);
    expect(appx.querySelector('figcaption')!.textContent).toBe('Inquadra il codice per ascoltare la registrazione originale');
    expect(render(thesis, 'print', { back: false }).$('#g-appx-tr00000001')).toBeNull();
  });
});
