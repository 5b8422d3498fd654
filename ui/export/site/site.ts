// The thesis as a one-page web site: the typeset HTML in `web` mode in a reading column,
// beside a contents bar that follows the reader and becomes a drawer on phones.

import { buildExportContext, type ExportContext, type ExportContextOptions } from '../context';
import type { ExportView } from '../exportview';
import { present } from '../formats/content';
import { dropDanglingLinks } from '../formats/links';
import { xmlSafe } from '../formats/xml';
import { webFontFamilies } from '../fonts';
import { anchorId, buildDocumentHtml } from '../html';
import { isRtl } from '../labels';
import { baseStyle } from '../styles';
import { escapeHtml } from '../../text/escape';
import { siteStyle } from './style';

/**
 * Closing the drawer on a contents click, and marking with `on` the contents link of the
 * chapter, section or bibliography at the top of the window (the observer watches the
 * upper 30 % of it; at the end of the page, the last heading in view).
 */
const siteScript = `(function () {
  var body = document.body;
  var button = document.querySelector('.site-menu');
  function setOpen(open) {
    body.classList.toggle('site-open', open);
    button.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
  button.addEventListener('click', function () { setOpen(!body.classList.contains('site-open')); });
  document.querySelector('.site-backdrop').addEventListener('click', function () { setOpen(false); });
  document.addEventListener('keydown', function (event) { if (event.key === 'Escape') setOpen(false); });
  var links = Array.prototype.slice.call(document.querySelectorAll('.site-toc a'));
  var watched = [];
  links.forEach(function (link) {
    link.addEventListener('click', function () { setOpen(false); });
    var target = document.getElementById(decodeURIComponent(link.getAttribute('href').slice(1)));
    if (!target) return;
    var heading = target.tagName === 'SECTION' ? target.querySelector('h1') || target : target;
    watched.push({ link: link, element: heading });
  });
  if (!watched.length || !('IntersectionObserver' in window)) return;
  var current = null;
  function mark() {
    var limit = window.innerHeight * 0.3;
    // At the very end of the page the last headings never reach the upper part: the last
    // one in view counts.
    var atEnd = window.innerHeight + window.scrollY >= document.documentElement.scrollHeight - 2;
    if (atEnd) limit = window.innerHeight;
    var found = null;
    for (var i = 0; i < watched.length; i++) {
      if (watched[i].element.getBoundingClientRect().top <= limit) found = watched[i].link;
      else break;
    }
    if (current === found) return;
    if (current) current.classList.remove('on');
    current = found;
    if (current) current.classList.add('on');
  }
  var observer = new IntersectionObserver(mark, { rootMargin: '0px 0px -70% 0px' });
  watched.forEach(function (entry) { observer.observe(entry.element); });
  var pending = false;
  window.addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () { pending = false; mark(); });
  }, { passive: true });
  mark();
})();`;

interface SiteEntry {
  href: string;
  number: string;
  title: string;
  level: 1 | 2;
}

function siteEntries(ctx: ExportContext): SiteEntry[] {
  const entries: SiteEntry[] = [];
  for (const entry of ctx.outline.list) {
    if (entry.kind !== 'chapter' && !(entry.kind === 'section' && entry.level === 2)) continue;
    entries.push({
      href: `#${anchorId(entry.id)}`,
      number: entry.number,
      title: entry.title?.trim() || ctx.labels.untitled,
      level: entry.kind === 'chapter' ? 1 : 2,
    });
  }
  if (ctx.bibliography.length)
    entries.push({
      href: '#bibliografia',
      number: '',
      title: ctx.view.meta.bibliographyTitle?.trim() || ctx.labels.bibliography,
      level: 1,
    });
  return entries;
}

function fontLinks(font: string | undefined): string {
  const family = webFontFamilies.find((entry) => entry.id === font);
  if (!family) return '';
  const query = `family=${family.family.replace(/ /g, '+')}:${family.axes}&display=swap`;
  return (
    '<link rel="preconnect" href="https://fonts.googleapis.com">' +
    '<link rel="preconnect" href="https://fonts.gstatic.com" crossorigin>' +
    `<link rel="stylesheet" href="https://fonts.googleapis.com/css2?${escapeHtml(query)}">`
  );
}

/** The web site of an export view (built in `web` mode), as one HTML file. */
export function buildSite(view: ExportView, options: ExportContextOptions = {}): string {
  const ctx = buildExportContext(view, 'web', options);
  const meta = view.meta;
  const { labels } = ctx;
  const title = meta.title?.trim() || 'Tesi';
  const author = meta.author?.trim() ?? '';
  const description = present(meta.thesisType, meta.university, meta.academicYear).join(' · ');
  const lang = escapeHtml(ctx.lang);
  const dir = isRtl(ctx.lang) ? 'rtl' : 'ltr';
  const toc = siteEntries(ctx)
    .map(
      (entry) =>
        `<li class="l${entry.level}"><a href="${escapeHtml(entry.href)}">` +
        (entry.number ? `<span class="site-num">${escapeHtml(entry.number)}</span>` : '') +
        `<span>${escapeHtml(entry.title)}</span></a></li>`,
    )
    .join('');
  const colophon = [
    author,
    meta.university?.trim() ? ` · ${meta.university.trim()}` : '',
    meta.academicYear?.trim() ? ` · A.A. ${meta.academicYear.trim()}` : '',
  ]
    .join('')
    .replace(/^ · /, '');
  const documentHtml = dropDanglingLinks(xmlSafe(buildDocumentHtml(ctx, { toc: false })));
  return [
    '<!doctype html>',
    `<html lang="${lang}" dir="${dir}">`,
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeHtml(author ? `${title} — ${author}` : title)}</title>`,
    author ? `<meta name="author" content="${escapeHtml(author)}">` : '',
    description ? `<meta name="description" content="${escapeHtml(description)}">` : '',
    '<meta name="generator" content="Velmar">',
    fontLinks(meta.font),
    `<style>${baseStyle(meta)}\n${siteStyle(view.layout)}</style>`,
    '</head>',
    '<body>',
    `<button type="button" class="site-menu" aria-label="${escapeHtml(labels.contents)}" title="${escapeHtml(labels.contents)}" aria-controls="site-side" aria-expanded="false">☰</button>`,
    '<div class="site-backdrop"></div>',
    '<div class="site">',
    `<aside class="site-side" id="site-side"><div class="site-side-title">${escapeHtml(title)}</div>` +
      (author ? `<div class="site-side-author">${escapeHtml(author)}</div>` : '') +
      `<nav aria-label="${escapeHtml(labels.contents)}"><ul class="site-toc">${toc}</ul></nav></aside>`,
    `<main class="gx-doc" lang="${lang}">`,
    documentHtml,
    colophon ? `<p class="site-colophon">${escapeHtml(colophon)}</p>` : '',
    '</main>',
    '</div>',
    `<script>${siteScript}</script>`,
    '</body>',
    '</html>',
    '',
  ]
    .filter((line) => line !== '')
    .join('\n');
}
