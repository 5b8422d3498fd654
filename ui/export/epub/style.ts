// The EPUB stylesheet: the typeset document's base style, then what a reading system needs.

import type { Meta } from '../../model/types';
import { thesisFont } from '../fonts';
import { baseStyle } from '../styles';

/** The writing direction comes from the documents' `dir`: EPUB style sheets may not set it. */
export function epubStyle(meta: Meta & { docLang?: string }): string {
  return `${baseStyle(meta).replace(/\s*direction:\s*rtl;/g, '')}
html, body { margin: 0; padding: 0; }
.gx-doc { font-family: ${thesisFont(meta.font).stack}; line-height: 1.6; }
.gx-doc .gx-chapter, .gx-doc .gx-ack, .gx-doc .gx-bib { page-break-before: always; break-before: page; padding-top: 2em; }
.gx-doc .gx-title-page { text-align: center; page-break-after: always; break-after: page; }
.gx-doc img { max-width: 100%; }
.gx-doc .gx-figure { margin: 1em auto; }
.gx-doc .gx-figure figcaption { font-size: 0.85em; color: #555; text-align: center; }
.gx-doc .gx-fn-call { font-size: 0.75em; vertical-align: super; line-height: 0; }
.gx-doc .gx-endnotes { font-size: 0.85em; border-top: 1px solid #ccc; }
.gx-doc .gx-fn-back { text-decoration: none; }
.gx-doc .gx-video { position: relative; width: 100%; padding-top: 56.25%; }
.gx-doc .gx-video iframe { position: absolute; top: 0; left: 0; width: 100%; height: 100%; border: 0; }
#toc ol { list-style: none; padding: 0; }
#toc .l2 { padding-left: 1.2em; }
`;
}
