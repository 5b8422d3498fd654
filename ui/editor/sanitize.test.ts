// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { cleanWordHtml, limitDepth, MAX_PASTE_DEPTH, preparePastedHtml, sanitizeHtml } from './sanitize';
import { isAllowedHref } from '../model/links';
import { completeLinkAddress } from './links';

describe('cleanWordHtml', () => {
  it.each([
    ['comments', '<p>a<!-- nota -->b</p><!--[if gte mso 9]><xml>x</xml><![endif]-->', '<p>ab</p>'],
    ['o:p tags', '<p class=MsoNormal>testo<o:p></o:p></p><P>x<O:P>&nbsp;</O:P></P>', '<p class=MsoNormal>testo</p><P>x&nbsp;</P>'],
    ['h1 to h2', '<H1 class=x>T</H1>', '<h2 class=x>T</h2>'],
    ['h4 to h6 to h3', '<h4>a</h4><h5>b</h5><h6 style="x">c</h6>', '<h3>a</h3><h3>b</h3><h3 style="x">c</h3>'],
    ['other tags untouched', '<h2>a</h2><hr><header>b</header><h10>c</h10>', '<h2>a</h2><hr><header>b</header><h10>c</h10>'],
    ['unclosed comment', '<p>a</p><!-- resto', '<p>a</p>'],
  ])('%s', (_name, input, expected) => {
    expect(cleanWordHtml(input)).toBe(expected);
  });
});

describe('sanitizeHtml', () => {
  it.each([
    ['script', '<p>a</p><script>window.x=1</script>', '<p>a</p>'],
    ['event attribute', '<img src="x.png" onerror="window.x=1">', '<img src="x.png">'],
    ['javascript link', '<a href="javascript:alert(1)">x</a>', '<a>x</a>'],
    ['entity-hidden javascript link', '<a href="jav&#x09;ascript:alert(1)">x</a>', '<a>x</a>'],
    ['relative link', '<a href="../x.html">x</a>', '<a>x</a>'],
    ['internal link kept', '<a href="#h1">x</a>', '<a href="#h1">x</a>'],
    ['mailto kept', '<a href="mailto:a@b.it">x</a>', '<a href="mailto:a@b.it">x</a>'],
    ['style sheet', '<style>p{color:red}</style><p>a</p>', '<p>a</p>'],
    ['form controls', '<form action="https://e.org"><input value="x"><button>b</button></form>', 'b'],
    ['foreign frame', '<iframe src="https://evil.example/"></iframe><p>a</p>', '<p>a</p>'],
    [
      'srcdoc frame',
      '<iframe srcdoc="<script>1</script>" src="https://www.youtube-nocookie.com/embed/a"></iframe>',
      '<iframe src="https://www.youtube-nocookie.com/embed/a"></iframe>',
    ],
    ['svg', '<svg><script>1</script></svg><p>a</p>', '<p>a</p>'],
    [
      'data attributes kept',
      '<sup data-footnote="" data-text="t" data-id="n1"></sup>',
      '<sup data-footnote="" data-text="t" data-id="n1"></sup>',
    ],
    [
      'inline styles kept for bold and alignment',
      '<p style="text-align:center"><span style="font-weight:700">x</span></p>',
      '<p style="text-align:center"><span style="font-weight:700">x</span></p>',
    ],
  ])('%s', (_name, input, expected) => {
    expect(sanitizeHtml(input)).toBe(expected);
  });

  it('keeps a video embed frame', () => {
    const html =
      '<div data-youtube-video=""><iframe width="560" height="315" src="https://www.youtube-nocookie.com/embed/abc" onload="x()"></iframe></div>';
    expect(sanitizeHtml(html)).toBe(
      '<div data-youtube-video=""><iframe width="560" height="315" src="https://www.youtube-nocookie.com/embed/abc"></iframe></div>',
    );
  });

  it('flattens absurdly deep nesting instead of recursing into it', () => {
    // Chromium's parser already caps nesting near 512; below that the cap here applies.
    const depth = 400;
    const html = '<ul><li>'.repeat(depth) + 'fondo' + '</li></ul>'.repeat(depth);
    const out = sanitizeHtml(html);
    expect(out).toContain('fondo');
    const holder = document.createElement('div');
    holder.innerHTML = out;
    let deepest = 0;
    const walk = (node: Element, d: number) => {
      deepest = Math.max(deepest, d);
      for (const child of Array.from(node.children)) walk(child, d + 1);
    };
    walk(holder, 0);
    expect(deepest).toBeLessThanOrEqual(MAX_PASTE_DEPTH);
  });

  it('limitDepth keeps text and order', () => {
    const holder = document.createElement('div');
    holder.innerHTML = '<b>a<i>b<u>c</u>d</i>e</b>f';
    limitDepth(holder, 1);
    expect(holder.innerHTML).toBe('<b>abcde</b>f');
  });

  it('preparePastedHtml cleans before sanitising', () => {
    expect(preparePastedHtml('<h1 onclick="x()">T<o:p></o:p></h1><!-- c -->')).toBe('<h2>T</h2>');
  });
});

describe('links', () => {
  it.each([
    ['https://e.org', true],
    ['http://e.org', true],
    ['MAILTO:a@b.it', true],
    ['#x', true],
    [' javascript:alert(1)', false],
    ['java\tscript:alert(1)', false],
    ['vbscript:x', false],
    ['tel:123', false],
    ['e.org', false],
    ['', false],
    [null, false],
  ])('isAllowedHref(%j) is %s', (href, expected) => {
    expect(isAllowedHref(href)).toBe(expected);
  });

  it.each([
    ['example.org/x', 'https://example.org/x'],
    ['  http://e.org ', 'http://e.org'],
    ['HTTPS://e.org', 'HTTPS://e.org'],
    ['mailto:a@b.it', 'mailto:a@b.it'],
    ['javascript:alert(1)', 'https://javascript:alert(1)'],
    ['', ''],
  ])('completeLinkAddress(%j) is %j', (input, expected) => {
    expect(completeLinkAddress(input)).toBe(expected);
  });
});
