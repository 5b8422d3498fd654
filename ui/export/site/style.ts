// The web site's own style, after the typeset document's base style: a reading column
// beside a sticky contents bar that becomes a drawer on narrow screens.

import type { Layout } from '../../model/types';
import { exportPalette } from '../paper';

const sans = "system-ui, -apple-system, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif";

function palette(layout: Layout): string {
  const paper = exportPalette(layout);
  if (paper) {
    return `:root { --bg: ${paper.background}; --text: ${paper.text}; --muted: ${paper.muted}; --line: ${paper.line}; --accent: #16A34A; color-scheme: ${paper.dark ? 'dark' : 'light'}; }`;
  }
  return `:root { --bg: #fdfcf8; --text: #1a1a1a; --muted: #666; --line: #e6e2d6; --accent: #16A34A; color-scheme: light dark; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #16181d; --text: #e9e7e1; --muted: #9a9890; --line: #2c2f36; }
  main.gx-doc img { filter: brightness(0.88); }
}`;
}

export function siteStyle(layout: Layout): string {
  return `${palette(layout)}
html { scroll-behavior: smooth; scroll-padding-top: 24px; -webkit-text-size-adjust: 100%; }
body { margin: 0; background: var(--bg); color: var(--text); }
.site { display: grid; grid-template-columns: 290px minmax(0, 1fr); max-width: 1220px; margin: 0 auto; }
.site-side { position: sticky; top: 0; height: 100vh; overflow-y: auto; box-sizing: border-box; padding: 40px 24px; font: 14px/1.45 ${sans}; border-inline-end: 1px solid var(--line); background: var(--bg); }
.site-side-title { font-size: 17px; font-weight: 700; line-height: 1.3; letter-spacing: -0.01em; }
.site-side-author { color: var(--muted); margin-top: 6px; }
.site-toc { list-style: none; margin: 28px 0 0; padding: 0; }
.site-toc li { margin: 0; }
.site-toc a { display: flex; gap: 8px; align-items: baseline; padding: 5px 10px; border-radius: 7px; color: inherit; text-decoration: none; transition: background-color 0.15s; }
.site-toc a:hover { background: color-mix(in srgb, var(--accent) 7%, transparent); }
.site-toc .l1 { font-weight: 600; margin-top: 10px; }
.site-toc .l2 a { padding-inline-start: 24px; color: var(--muted); font-weight: 400; }
.site-toc .site-num { color: var(--accent); font-variant-numeric: tabular-nums; min-width: 1.6em; }
.site-toc a.on { background: color-mix(in srgb, var(--accent) 12%, transparent); color: var(--text); }
main.gx-doc { color: var(--text); font-size: clamp(17px, 1.1vw + 10px, 20px); line-height: 1.7; padding: 64px clamp(20px, 6vw, 90px) 120px; max-width: 820px; min-width: 0; }
main.gx-doc .gx-title-page { min-height: 80vh; justify-content: center; gap: 0.3em; border-bottom: 1px solid var(--line); margin-bottom: 80px; padding-bottom: 40px; box-sizing: border-box; }
main.gx-doc .gx-year { border-top-color: var(--line); }
main.gx-doc .gx-dedication { padding: 40px 0 60px; }
main.gx-doc .gx-toc { display: none; }
main.gx-doc .gx-chapter, main.gx-doc .gx-ack, main.gx-doc .gx-bib { border-top: 1px solid var(--line); margin-top: 40px; padding-top: 60px; }
main.gx-doc .gx-running { display: none; }
main.gx-doc .gx-chapter-kicker { color: var(--accent); font: 600 13px/1.4 ${sans}; letter-spacing: 0.14em; }
main.gx-doc .gx-chapter-title { font-size: 2em; letter-spacing: -0.01em; }
main.gx-doc a { color: var(--accent); text-decoration-thickness: 1px; text-underline-offset: 2px; }
main.gx-doc a.gx-xref { color: inherit; text-decoration: underline dotted; text-underline-offset: 3px; }
main.gx-doc .gx-fn-call a { text-decoration: none; padding: 0 1px; }
main.gx-doc .gx-endnotes { border-top: 1px solid var(--line); color: var(--muted); margin-top: 2.5em; padding-top: 1em; }
main.gx-doc .gx-endnotes a.gx-fn-back { text-decoration: none; }
main.gx-doc .gx-endnotes li:target, main.gx-doc .gx-bib-list li:target { background: color-mix(in srgb, var(--accent) 12%, transparent); border-radius: 4px; }
main.gx-doc .gx-figure figcaption, main.gx-doc .gx-credit { color: var(--muted); }
main.gx-doc .gx-figure img { border-radius: 4px; }
main.gx-doc hr { border-top: 1px solid var(--line); }
main.gx-doc blockquote { border-inline-start: 3px solid var(--line); margin-inline: 0; padding-inline-start: 1.2em; color: var(--muted); }
main.gx-doc .gx-video { position: relative; aspect-ratio: 16 / 9; margin: 1.4em 0; border-radius: 12px; overflow: hidden; background: #000; }
main.gx-doc .gx-video iframe { position: absolute; inset: 0; width: 100%; height: 100%; border: 0; }
main.gx-doc .site-colophon { font: 13px/1.5 ${sans}; color: var(--muted); margin-top: 80px; padding-top: 16px; border-top: 1px solid var(--line); text-align: start; }
.site-menu { display: none; position: fixed; top: 12px; left: 12px; z-index: 30; width: 44px; height: 44px; border-radius: 10px; border: 1px solid var(--line); background: var(--bg); color: var(--text); font-size: 22px; line-height: 1; cursor: pointer; box-shadow: 0 2px 10px rgba(0, 0, 0, 0.08); }
@media (max-width: 899px) {
  .site { display: block; }
  .site-menu { display: block; }
  .site-side { position: fixed; top: 0; bottom: 0; left: 0; z-index: 20; width: 70%; height: auto; padding-top: 72px; border: 0; transform: translateX(calc(-100% - 48px)); transition: transform 0.25s ease; box-shadow: 0 0 40px rgba(0, 0, 0, 0.28); }
  .site-open .site-side { transform: none; }
  .site-backdrop { position: fixed; inset: 0; z-index: 10; background: rgba(0, 0, 0, 0.32); opacity: 0; pointer-events: none; transition: opacity 0.25s ease; }
  .site-open .site-backdrop { opacity: 1; pointer-events: auto; }
  main.gx-doc { padding-top: 72px; }
  main.gx-doc p { text-align: start; }
  main.gx-doc .gx-people { flex-direction: column; gap: 1em; }
  main.gx-doc .gx-candidate { text-align: start; }
}
@media (min-width: 900px) {
  .site-backdrop { display: none; }
}
@media print {
  .site-side, .site-menu, .site-backdrop { display: none; }
  .site { display: block; }
  main.gx-doc { max-width: none; padding: 0; }
}
`;
}
