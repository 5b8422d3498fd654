// The stylesheets of the typeset document: the base style (font, size, spacing, direction)
// and the page style (paper, margins, running heads, named pages, footnote area). Both go
// to the pagination engine as one stylesheet, `velmar-print.css`.

import type { Layout, Meta } from '../model/types';
import { cssString } from '../text/escape';
import { thesisFont } from './fonts';
import { documentLabels, isRtl, pageRefSeparator } from './labels';
import { exportPalette, paperFormat } from './paper';

export const printStylesheetName = 'velmar-print.css';

/**
 * Automatic hyphenation in the document language (the wrapper's `lang`): words of six letters
 * or more, at least two letters before a break and three after, never more than two
 * hyphenated lines in a row. The break is marked with a plain hyphen-minus, which text
 * extractors join back into the word (a font's own U+2010 hyphen they keep).
 */
const hyphenation =
  "hyphens: auto; -webkit-hyphens: auto; hyphenate-limit-chars: 6 2 3; -webkit-hyphenate-limit-before: 2; -webkit-hyphenate-limit-after: 3; -webkit-hyphenate-limit-lines: 2; hyphenate-limit-lines: 2; hyphenate-character: '-'; -webkit-hyphenate-character: '-';";

/**
 * Letter spacing of spaced capitals (title-page thesis type, chapter kicker): text extractors
 * split a word where the gap between two letters passes a tenth of the font size, so the
 * spacing stays below it and kerning (up to +0.04em between capitals) is off. Small capitals
 * are printed as capitals at a smaller size for the same reason: synthesized ones switch font
 * size inside a word, and a font's own small-capital glyphs have no text behind them in the PDF.
 */
const capitalSpacing = '0.08em';

/**
 * The base style: depends on the font, body size, line spacing and direction. Common
 * ligatures stay off: WebKitGTK's printer writes a ligature glyph with the ligature's own
 * code point behind it, and a thesis PDF whose "fi" extracts as "ﬁ" fails the repositories
 * and plagiarism checkers that search it. No synthesized bold or italic: the stored faces
 * cover every weight and style used, and a synthesized one prints as a nameless Type 3 font.
 */
export function baseStyle(meta: Pick<Meta, 'font' | 'fontSize' | 'lineHeight'> & { docLang?: string }): string {
  const font = thesisFont(meta.font);
  const size = Number(meta.fontSize) > 0 ? Number(meta.fontSize) : 12;
  const lineHeight = Number(meta.lineHeight) > 0 ? Number(meta.lineHeight) : 1.5;
  const rtl = isRtl(meta.docLang);
  return `
.gx-doc { font-family: ${font.stack}; font-size: ${size}pt; line-height: ${lineHeight}; color: #111; ${hyphenation} font-variant-ligatures: no-common-ligatures; font-synthesis: none;${rtl ? ' direction: rtl;' : ''} }
.gx-doc p { margin: 0 0 0.6em; text-align: justify; orphans: 2; widows: 2; }
.gx-doc blockquote { margin: 1em 2em; font-size: 0.92em; line-height: 1.35; }
.gx-doc ul, .gx-doc ol { margin: 0 0 0.8em; padding-inline-start: 1.6em; }
.gx-doc hr { border: 0; border-top: 0.5pt solid #999; margin: 1.4em 25%; }
.gx-doc h1, .gx-doc h2, .gx-doc h3 { font-family: inherit; break-after: avoid; page-break-after: avoid; line-height: 1.3; }
.gx-doc h2 { font-size: 1.25em; margin: 1.6em 0 0.6em; }
.gx-doc h3 { font-size: 1.08em; margin: 1.3em 0 0.5em; font-style: italic; font-weight: 600; }
.gx-doc .gx-num { margin-inline-end: 0.35em; }
.gx-doc .gx-figure { margin: 1.4em auto; break-inside: avoid; page-break-inside: avoid; text-align: center; }
.gx-doc .gx-figure img { width: 100%; height: auto; display: block; margin: 0 auto; }
.gx-doc .gx-figure figcaption { font-size: 0.85em; line-height: 1.35; margin-top: 0.5em; text-align: center; }
.gx-doc .gx-fig-label { font-weight: 600; }
.gx-doc .gx-pdfpage { margin: 1.6em auto; text-align: center; break-inside: avoid; page-break-inside: avoid; }
.gx-doc .gx-pdfpage img { max-width: 100%; border: 0.5pt solid #bbb; }
.gx-doc .gx-pdf-note { font-size: 0.72em; line-height: 1.3; color: #555; font-style: italic; text-align: center; }
.gx-doc .gx-credit { color: #555; }
.gx-doc a { color: inherit; }
.gx-doc a.gx-xref { text-decoration: none; }
.gx-doc .gx-xref-broken { color: #b91c1c; }
.gx-doc .gx-title-page { display: flex; flex-direction: column; align-items: center; text-align: center; }
.gx-doc .gx-uni { font-size: 1.2em; text-transform: uppercase; letter-spacing: 0.04em; font-kerning: none; }
.gx-doc .gx-dept { font-size: 1.1em; }
.gx-doc .gx-degree { font-style: italic; }
.gx-doc .gx-main-title { margin: auto 0; padding: 3em 0; }
.gx-doc .gx-type { text-transform: uppercase; letter-spacing: ${capitalSpacing}; font-kerning: none; font-size: 0.85em; }
.gx-doc .gx-thesis-title { font-size: 2em; font-weight: bold; line-height: 1.2; margin: 0.4em 0; }
.gx-doc .gx-subtitle { font-size: 1.2em; font-style: italic; }
.gx-doc .gx-people { display: flex; justify-content: space-between; gap: 2em; width: 100%; margin-bottom: 3em; text-align: start; }
.gx-doc .gx-candidate { text-align: end; }
.gx-doc .gx-role { font-size: 0.85em; font-style: italic; }
.gx-doc .gx-matricola { font-size: 0.85em; }
.gx-doc .gx-year { border-top: 0.5pt solid #999; padding-top: 1em; width: 100%; }
.gx-doc .gx-dedication { text-align: end; font-style: italic; padding-top: 30%; }
.gx-doc .gx-dedication p { text-align: end; }
.gx-doc .gx-front-title { font-size: 1.8em; font-weight: bold; margin: 0 0 1.2em; }
.gx-doc .gx-toc ul { list-style: none; margin: 0; padding: 0; }
.gx-doc .gx-toc li a { display: flex; gap: 0.6em; align-items: baseline; color: inherit; text-decoration: none; }
.gx-doc .gx-toc-l1 { font-weight: 600; margin-top: 0.8em; }
.gx-doc .gx-toc-l2 { padding-inline-start: 1.6em; }
.gx-doc .gx-toc-l3 { padding-inline-start: 3.4em; font-size: 0.95em; }
.gx-doc .gx-toc-num { min-width: 1.8em; }
.gx-doc .gx-toc-title { flex: 1; }
.gx-doc .gx-chapter-head { margin-bottom: 2.2em; }
.gx-doc .gx-chapter-kicker { font-size: 0.9em; text-transform: uppercase; letter-spacing: ${capitalSpacing}; font-kerning: none; }
.gx-doc .gx-chapter-title { font-size: 1.9em; font-weight: bold; line-height: 1.2; margin: 0.2em 0 0; }
.gx-doc .gx-running { display: block; height: 0; overflow: hidden; font-size: 0; line-height: 0; }
.gx-doc .gx-fn-call { font-size: 0.7em; vertical-align: super; line-height: 0; }
.gx-doc .gx-bib-list { list-style: none; padding: 0; margin: 0; }
.gx-doc .gx-bib-list li { padding-inline-start: 1.5em; text-indent: -1.5em; margin-bottom: 0.55em; line-height: 1.4; text-align: start; }
.gx-doc .gx-endnotes { font-size: 0.85em; border-top: 0.5pt solid #999; margin-top: 2em; padding-top: 0.6em; }
.gx-doc .gx-qr-call { font-size: 0.62em; vertical-align: super; line-height: 0; white-space: nowrap; }
.gx-doc .gx-qr-glyph { width: 0.9em; height: 0.9em; fill: currentColor; vertical-align: -0.05em; margin-inline-end: 0.1em; }
.gx-doc .gx-qr-grid { display: grid; grid-template-columns: repeat(3, 1fr); gap: 1.1em 1.4em; }
.gx-doc .gx-qr-card { border: 0.5pt solid #bbb; border-radius: 0.6em; padding: 0.6em; text-align: center; break-inside: avoid; page-break-inside: avoid; font-size: 0.85em; }
.gx-doc .gx-qr-card .gx-qr-svg { width: 2.9cm; height: 2.9cm; }
.gx-doc .gx-video-link { text-align: start; }
`;
}

/** Running-head template → the `content` value of a margin box ("none" when empty). */
export function marginBoxContent(
  template: string,
  meta: Pick<Meta, 'title' | 'subtitle' | 'author' | 'university' | 'academicYear' | 'supervisor'>,
): string {
  if (!template || template.trim() === '') return 'none';
  const parts: string[] = [];
  let last = 0;
  const literal = (text: string) => {
    if (text) parts.push(cssString(text));
  };
  for (const match of template.matchAll(/\{([^{}]*)\}/g)) {
    literal(template.slice(last, match.index));
    last = match.index! + match[0].length;
    switch (match[1].toLowerCase()) {
      case 'pagina':
        parts.push('counter(page)');
        break;
      case 'pagine':
        parts.push('counter(pages)');
        break;
      case 'capitolo':
        parts.push('string(chapter)');
        break;
      case 'titolo':
        literal(meta.title ?? '');
        break;
      case 'sottotitolo':
        literal(meta.subtitle ?? '');
        break;
      case 'autore':
        literal(meta.author ?? '');
        break;
      case 'università':
      case 'universita':
        literal(meta.university ?? '');
        break;
      case 'anno':
        literal(meta.academicYear ?? '');
        break;
      case 'relatore':
        literal(meta.supervisor ?? '');
        break;
      default:
        literal(match[0]);
    }
  }
  literal(template.slice(last));
  return parts.length ? parts.join(' ') : 'none';
}

type Slot = 'top-left' | 'top-center' | 'top-right' | 'bottom-left' | 'bottom-center' | 'bottom-right';
const slots: Slot[] = ['top-left', 'top-center', 'top-right', 'bottom-left', 'bottom-center', 'bottom-right'];

function boxes(contents: Record<Slot, string>, fontStack: string): string {
  return slots
    .map(
      (slot) =>
        `  @${slot} { content: ${contents[slot]}; font-family: ${fontStack}; font-size: 9pt; font-synthesis: none; font-variant-ligatures: no-common-ligatures; }`,
    )
    .join('\n');
}

/** The page style: depends on the page settings and the metadata. */
export function pageStyle(layout: Layout, meta: Meta & { docLang?: string }): string {
  const paper = paperFormat(layout.paper);
  const font = thesisFont(meta.font);
  const cm = (value: unknown, fallback: number) => {
    const n = Number(value);
    return `${Number.isFinite(n) && n > 0 ? n : fallback}cm`;
  };
  const top = cm(layout.marginTop, 2.5);
  const bottom = cm(layout.marginBottom, 2.5);
  const inner = cm(layout.marginInner, 3);
  const outer = cm(layout.marginOuter, 2.5);
  const content = (template: string) => marginBoxContent(template, meta);
  const right: Record<Slot, string> = {
    'top-left': content(layout.headerLeft),
    'top-center': content(layout.headerCenter),
    'top-right': content(layout.headerRight),
    'bottom-left': content(layout.footerLeft),
    'bottom-center': content(layout.footerCenter),
    'bottom-right': content(layout.footerRight),
  };
  const left: Record<Slot, string> = layout.mirrored
    ? {
        ...right,
        'top-left': right['top-right'],
        'top-right': right['top-left'],
        'bottom-left': right['bottom-right'],
        'bottom-right': right['bottom-left'],
      }
    : right;
  const none: Record<Slot, string> = {
    'top-left': 'none',
    'top-center': 'none',
    'top-right': 'none',
    'bottom-left': 'none',
    'bottom-center': 'none',
    'bottom-right': 'none',
  };
  const size = Number(meta.fontSize) > 0 ? Number(meta.fontSize) : 12;
  const palette = exportPalette(layout);
  const rtl = isRtl(meta.docLang);
  const labels = documentLabels(meta.docLang);
  const heightCm = paper.heightCm;
  const topN = parseFloat(top);
  const bottomN = parseFloat(bottom);
  const footnoteArea = `  @footnote { font-family: ${font.stack}; font-size: ${size}pt; font-synthesis: none; font-variant-ligatures: no-common-ligatures; color: ${palette ? palette.text : '#111'}; border-top: 0.5pt solid ${palette ? palette.line : '#999'}; padding-top: 4pt; margin-top: 10pt;${rtl ? ' direction: rtl;' : ''} }`;
  const css: string[] = [];
  css.push(`@page {
  size: ${paper.css};
  margin: ${top} ${outer} ${bottom} ${inner};
${palette ? `  background: ${palette.background};\n` : ''}${boxes(right, font.stack)}
${footnoteArea}
}`);
  if (layout.mirrored) {
    css.push(`@page :left {
  margin-left: ${outer};
  margin-right: ${inner};
${boxes(left, font.stack)}
}`);
    css.push(`@page :right {
  margin-left: ${inner};
  margin-right: ${outer};
}`);
  }
  css.push(`@page front {
${boxes(none, font.stack)}
}`);
  if (layout.hideOnChapterStart) {
    css.push(`@page chapter:first {
${slots
  .filter((slot) => slot.startsWith('top'))
  .map((slot) => `  @${slot} { content: none; }`)
  .join('\n')}
}`);
  }
  css.push(`
.gx-title-page, .gx-dedication, .gx-ack-start, .gx-toc { page: front; break-after: page; page-break-after: always; }
.gx-chapter, .gx-ack-end, .gx-bib, .gx-qr-appendix { page: chapter; break-before: page; page-break-before: always; }
.gx-title-page { min-height: ${(heightCm - topN - bottomN - 0.6).toFixed(2)}cm; }
.gx-pdfpage { break-before: page; break-after: page; page-break-before: always; page-break-after: always; height: ${(heightCm - topN - bottomN - 0.4).toFixed(2)}cm; margin: 0 auto; display: flex; flex-direction: column; align-items: center; justify-content: center; }
.gx-pdfpage img { max-height: calc(${(heightCm - topN - bottomN - 0.4).toFixed(2)}cm - 2.2em); width: auto; }
.gx-fn { float: footnote; footnote-policy: line; footnote-display: block; font-size: 0.8em; line-height: 1.3; text-align: justify; text-indent: 0; font-style: normal; font-weight: normal; font-variant-ligatures: no-common-ligatures; }
.gx-fn::footnote-call { content: none; }
.gx-fn::footnote-marker { content: none; }
/* The pagination engine makes notes list items numbered through ::marker content, which WebKit draws as a bullet: the notes carry their own numbers. */
.gx-fn[data-footnote-marker], .gx-qr[data-footnote-marker] { list-style: none; }
.gx-fn-num { font-size: 0.8em; vertical-align: super; line-height: 0; margin-inline-end: 0.25em; }
.gx-qr { float: footnote; footnote-display: block; display: flex; flex-wrap: wrap; gap: 0.5em 1.6em; font-style: normal; font-weight: normal; text-indent: 0; font-variant-ligatures: no-common-ligatures; }
.gx-qr::footnote-call { content: none; }
.gx-qr::footnote-marker { content: none; }
.gx-qr-box { display: inline-flex; align-items: center; gap: 0.5em; width: calc(50% - 0.8em); font-size: 0.78em; line-height: 1.25; vertical-align: top; }
.gx-qr-box .gx-qr-svg { width: 1.6cm; height: 1.6cm; flex: none; }
.gx-qr-cap b { font-variant: small-caps; font-weight: 600; }
.gx-qr-url { opacity: 0.72; }
.gx-running { string-set: chapter content(text); }
.gx-toc-page::after { content: target-counter(attr(data-href), page); }
.gx-toc-page { margin-inline-start: auto; padding-inline-start: 0.6em; }
.gx-xref-page::after { content: ${cssString(pageRefSeparator(meta.docLang) + labels.page + ' ')} target-counter(attr(data-href), page); }
.gx-doc a[href^="http"] { text-decoration: none; }`);
  if (palette) {
    css.push(`
html, body { background: ${palette.background}; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.pagedjs_page { background: ${palette.background}; }
.gx-doc { color: ${palette.text}; }
.gx-doc a { color: ${palette.link}; }
.gx-doc .gx-credit, .gx-doc .gx-pdf-note { color: ${palette.muted}; }
.gx-doc hr, .gx-doc .gx-year { border-color: ${palette.line}; }
.pagedjs_margin-content { color: ${palette.muted}; }`);
  }
  return css.join('\n');
}

/** `velmar-print.css`: the base and page styles of a thesis view, as one stylesheet. */
export function printStylesheet(view: { layout: Layout; meta: Meta & { docLang?: string } }): string {
  return `${baseStyle(view.meta)}\n${pageStyle(view.layout, view.meta)}`;
}
