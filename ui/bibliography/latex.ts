// LaTeX text in BibTeX values turned into plain Unicode text.

const accentMarks: Record<string, string> = {
  "'": '\u0301',
  '`': '\u0300',
  '^': '\u0302',
  '"': '\u0308',
  '~': '\u0303',
  '=': '\u0304',
  '.': '\u0307',
  u: '\u0306',
  v: '\u030c',
  H: '\u030b',
  c: '\u0327',
  k: '\u0328',
  r: '\u030a',
  d: '\u0323',
  b: '\u0331',
};

const letters: Record<string, string> = {
  ss: 'ß',
  ae: 'æ',
  AE: 'Æ',
  oe: 'œ',
  OE: 'Œ',
  o: 'ø',
  O: 'Ø',
  aa: 'å',
  AA: 'Å',
  l: 'ł',
  L: 'Ł',
  i: 'ı',
  j: 'ȷ',
  dh: 'ð',
  DH: 'Ð',
  th: 'þ',
  TH: 'Þ',
  ng: 'ŋ',
  NG: 'Ŋ',
  copyright: '©',
  textregistered: '®',
  S: '§',
  P: '¶',
  dag: '†',
  ldots: '…',
  dots: '…',
  textendash: '–',
  textemdash: '—',
  textquoteleft: '‘',
  textquoteright: '’',
  guillemotleft: '«',
  guillemotright: '»',
  euro: '€',
  hyphen: '-',
  textbackslash: '\\',
  pounds: '£',
};

// Commands that only change the look of their argument (the argument stays) or mean nothing.
const dropped = new Set([
  'emph',
  'textit',
  'textbf',
  'textsc',
  'textrm',
  'textsf',
  'texttt',
  'textup',
  'textsl',
  'textmd',
  'textnormal',
  'mbox',
  'hbox',
  'em',
  'it',
  'bf',
  'sc',
  'rm',
  'sf',
  'tt',
  'sl',
  'up',
  'relax',
  'protect',
  'url',
  'href',
  'mathrm',
  'mathit',
  'mathbf',
  'ensuremath',
  'textsuperscript',
  'textsubscript',
  'small',
  'large',
  'Large',
  'normalfont',
  'nolinkurl',
  'bibstring',
  'mkbibquote',
  'enquote',
]);

// Private-use stand-ins for escaped braces, so that removing grouping braces keeps them.
const openBrace = '\ue000';
const closeBrace = '\ue001';

const accentBase = String.raw`(\\[ij](?![A-Za-z])|[A-Za-z])`;
const symbolAccent = new RegExp(String.raw`\\([\x27\x60^"~=.])\s*(?:\{\s*${accentBase}\s*\}|${accentBase})`, 'g');
const letterAccent = new RegExp(String.raw`\\([uvHckrdb])(?:\s*\{\s*${accentBase}\s*\}|\s+${accentBase})`, 'g');

function accented(mark: string, base: string): string {
  const letter = base === '\\i' ? 'i' : base === '\\j' ? 'j' : base;
  return (letter + accentMarks[mark]).normalize('NFC');
}

const finalForms = /---|--|``|''|~|[{}$\ue000\ue001]|\s+/g;
const finalText: Record<string, string> = {
  '---': '\u2014',
  '--': '\u2013',
  '``': '\u201c',
  "''": '\u201d',
  '~': ' ',
  '{': '',
  '}': '',
  $: '',
  [openBrace]: '{',
  [closeBrace]: '}',
};
const special = /[\\{}$~`'\-\s]/;
const nonAscii = /[^\x00-\x7f]/;

/** The plain text of a LaTeX value: accents and special letters decoded, braces and commands removed. */
export function decodeLatex(value: string): string {
  if (!value) return '';
  if (!special.test(value)) return nonAscii.test(value) ? value.normalize('NFC') : value;
  let text = value;
  if (text.includes('\\')) {
    text = text
      .replace(/\\noopsort\s*\{[^{}]*\}/g, '')
      .replace(/\\\{/g, openBrace)
      .replace(/\\\}/g, closeBrace)
      // {\'{e}} and {\'e} become \'e: the accent forms below read the letter in any of them.
      .replace(symbolAccent, (_all, mark: string, braced?: string, bare?: string) => accented(mark, braced ?? bare ?? ''))
      .replace(letterAccent, (_all, mark: string, braced?: string, bare?: string) => accented(mark, braced ?? bare ?? ''))
      .replace(/\\-/g, '')
      .replace(/\\([&%_$#])/g, '$1')
      .replace(/\\\\/g, ' ')
      .replace(/\\([ ,;:!])/g, ' ')
      .replace(/\\([A-Za-z]+)\s*/g, (_all, name: string) => {
        if (name in letters) return letters[name];
        if (dropped.has(name)) return '';
        // An unknown command keeps its name as text (\TeX, \LaTeX); like LaTeX, it eats the space after it.
        return name;
      });
  }
  text = text.replace(finalForms, (form) => finalText[form] ?? ' ').trim();
  return nonAscii.test(text) ? text.normalize('NFC') : text;
}
