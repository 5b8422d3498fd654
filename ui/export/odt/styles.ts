// The ODT's common styles and page layout (`styles.xml`), its automatic styles
// (`content.xml`) and the namespaces every part declares. The layout is fixed: A4, the
// house margins, Liberation fonts.

import { baseLanguage } from '../../model/labels';
import { escapeXml } from '../formats/xml';
import { isRtl } from '../labels';

export const odfNamespaces = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
].join(' ');

export const xmlDeclaration = '<?xml version="1.0" encoding="UTF-8"?>';

/** The body font: sans serif for a thesis set in Inter, serif otherwise. */
export function odtFont(font: string | undefined): string {
  return font === 'inter' ? 'Liberation Sans' : 'Liberation Serif';
}

/** Language attributes for the script family the language is written in. */
function languageProperties(lang: string): string {
  const base = escapeXml(baseLanguage(lang) || 'it');
  if (base === 'ar' || base === 'he' || base === 'fa' || base === 'ur')
    return `fo:language="${base}" fo:country="none" style:language-complex="${base}" style:country-complex="none"`;
  if (base === 'zh' || base === 'ja' || base === 'ko')
    return `fo:language="${base}" fo:country="none" style:language-asian="${base}" style:country-asian="none"`;
  return `fo:language="${base}" fo:country="none"`;
}

const bold = 'fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold"';
const italic = 'fo:font-style="italic" style:font-style-asian="italic" style:font-style-complex="italic"';
const size = (pt: number) => `fo:font-size="${pt}pt" style:font-size-asian="${pt}pt" style:font-size-complex="${pt}pt"`;

function paragraphStyle(name: string, paragraph: string, text = '', extra = ''): string {
  const display = name.includes('_') ? ` style:display-name="${name.replace(/_/g, ' ')}"` : '';
  return (
    `<style:style style:name="${name}"${display} style:family="paragraph"${extra}>` +
    (paragraph ? `<style:paragraph-properties ${paragraph}/>` : '') +
    (text ? `<style:text-properties ${text}/>` : '') +
    '</style:style>'
  );
}

const heading = (level: number, above: number, below: number, pt: number) =>
  paragraphStyle(
    `Heading_${level}`,
    `fo:margin-top="${above}cm" fo:margin-bottom="${below}cm" fo:keep-with-next="always"`,
    `${size(pt)} ${bold}`,
    ` style:parent-style-name="Standard" style:next-style-name="Standard" style:default-outline-level="${level}" style:class="text"`,
  );

export function stylesXml(font: string | undefined, lang: string): string {
  const family = odtFont(font);
  const generic = family === 'Liberation Sans' ? 'swiss' : 'roman';
  const writingMode = isRtl(lang) ? 'rl-tb' : 'lr-tb';
  return [
    xmlDeclaration,
    `<office:document-styles ${odfNamespaces} office:version="1.3">`,
    `<office:font-face-decls><style:font-face style:name="${family}" svg:font-family="'${family}'" style:font-family-generic="${generic}" style:font-pitch="variable"/></office:font-face-decls>`,
    '<office:styles>',
    '<style:default-style style:family="paragraph">' +
      '<style:paragraph-properties fo:text-align="justify" fo:line-height="150%" fo:orphans="2" fo:widows="2" style:writing-mode="page"/>' +
      `<style:text-properties style:font-name="${family}" style:font-name-asian="${family}" style:font-name-complex="${family}" ${size(12)} ${languageProperties(lang)}/>` +
      '</style:default-style>',
    paragraphStyle('Standard', 'fo:margin-bottom="0.2cm" fo:text-align="justify"', '', ' style:class="text"'),
    paragraphStyle(
      'Title',
      'fo:text-align="center" fo:margin-top="0.4cm" fo:margin-bottom="0.4cm"',
      `${size(24)} ${bold}`,
      ' style:parent-style-name="Standard" style:class="chapter"',
    ),
    paragraphStyle(
      'Subtitle',
      'fo:text-align="center"',
      `${size(16)} ${italic}`,
      ' style:parent-style-name="Standard" style:class="chapter"',
    ),
    heading(1, 0.6, 0.4, 20),
    heading(2, 0.5, 0.3, 15),
    heading(3, 0.4, 0.2, 13),
    paragraphStyle(
      'Quote',
      'fo:margin-left="1cm" fo:margin-right="1cm"',
      size(11),
      ' style:parent-style-name="Standard" style:class="html"',
    ),
    paragraphStyle(
      'Biblio',
      'fo:margin-left="1cm" fo:text-indent="-1cm" fo:text-align="start"',
      '',
      ' style:parent-style-name="Standard" style:class="index"',
    ),
    paragraphStyle(
      'Footnote',
      'fo:margin-left="0.6cm" fo:text-indent="-0.6cm" fo:text-align="start" fo:margin-bottom="0cm"',
      size(10),
      ' style:class="extra"',
    ),
    '</office:styles>',
    '<office:automatic-styles>',
    `<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" fo:margin-left="3cm" fo:margin-right="2.5cm" style:writing-mode="${writingMode}" style:print-orientation="portrait"/></style:page-layout>`,
    '</office:automatic-styles>',
    '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>',
    '</office:document-styles>',
    '',
  ].join('\n');
}

function listStyle(name: string, level: (n: number) => string): string {
  const levels = [1, 2, 3, 4, 5].map(level).join('');
  return `<text:list-style style:name="${name}">${levels}</text:list-style>`;
}

const listLevelProperties = (n: number) =>
  `<style:list-level-properties text:space-before="${(n * 0.6).toFixed(1)}cm" text:min-label-width="0.6cm"/>`;

/**
 * The automatic styles of `content.xml`. Letter spacing would break the joined letters of
 * a right-to-left script apart, so the chapter kicker has none there.
 */
export function automaticStyles(lang: string): string {
  const kickerSpacing = isRtl(lang) ? '' : ' fo:letter-spacing="0.05cm"';
  return [
    '<office:automatic-styles>',
    `<style:style style:name="T_b" style:family="text"><style:text-properties ${bold}/></style:style>`,
    `<style:style style:name="T_i" style:family="text"><style:text-properties ${italic}/></style:style>`,
    '<style:style style:name="T_u" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>',
    '<style:style style:name="T_s" style:family="text"><style:text-properties style:text-line-through-style="solid" style:text-line-through-type="single"/></style:style>',
    paragraphStyle('P_center', 'fo:text-align="center"', '', ' style:parent-style-name="Standard"'),
    paragraphStyle('P_right', 'fo:text-align="end"', '', ' style:parent-style-name="Standard"'),
    paragraphStyle('P_justify', 'fo:text-align="justify"', '', ' style:parent-style-name="Standard"'),
    paragraphStyle('Caption', 'fo:text-align="center"', `${size(10)} ${italic}`, ' style:parent-style-name="Standard"'),
    paragraphStyle('ChapterKicker', '', `${size(11)}${kickerSpacing} fo:text-transform="uppercase"`, ' style:parent-style-name="Standard"'),
    paragraphStyle('HR', 'fo:border-bottom="0.5pt solid #888888" fo:padding="0cm"', '', ' style:parent-style-name="Standard"'),
    paragraphStyle('PageBreak', 'fo:break-before="page"', '', ' style:parent-style-name="Standard"'),
    '<style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:vertical-pos="top" style:vertical-rel="baseline" style:horizontal-pos="center" style:horizontal-rel="paragraph"/></style:style>',
    listStyle(
      'L_bullet',
      (n) =>
        `<text:list-level-style-bullet text:level="${n}" text:bullet-char="•">${listLevelProperties(n)}</text:list-level-style-bullet>`,
    ),
    listStyle(
      'L_number',
      (n) =>
        `<text:list-level-style-number text:level="${n}" style:num-format="1" style:num-suffix=".">${listLevelProperties(n)}</text:list-level-style-number>`,
    ),
    '</office:automatic-styles>',
  ].join('\n');
}
