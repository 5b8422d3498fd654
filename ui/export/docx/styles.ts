// The Word styles table and the two list numbering definitions of the thesis.

import { AlignmentType, LevelFormat, LineRuleType, type INumberingOptions, type IStylesOptions } from 'docx';
import type { Meta } from '../../model/types';
import { thesisFont } from '../fonts';
import { isRtl } from '../labels';
import type { PaperPalette } from '../paper';

/** Run size in half-points of the thesis font size. */
export function halfPoints(meta: Pick<Meta, 'fontSize'>): number {
  const size = Number(meta.fontSize);
  return Math.round((Number.isFinite(size) && size > 0 ? size : 12) * 2);
}

/** The styles of a thesis; on dark paper the default run and headings take the paper's text colour. */
export function docxStyles(meta: Meta, palette: PaperPalette | null): IStylesOptions {
  const s = halfPoints(meta);
  const font = thesisFont(meta.font).wordName;
  const rtl = isRtl(meta.docLang);
  const lineHeight = Number(meta.lineHeight);
  const line = Math.round(240 * (Number.isFinite(lineHeight) && lineHeight > 0 ? lineHeight : 1.5));
  const textColor = palette?.dark ? palette.text.slice(1) : undefined;
  const heading = (size: number, before: number, after: number, extra: { italics?: boolean; color?: string } = {}) => ({
    run: { font, size, bold: true, ...extra },
    paragraph: { spacing: { before, after, line: 300 }, keepNext: true },
  });
  return {
    default: {
      document: {
        run: { font, size: s, ...(textColor ? { color: textColor } : {}), ...(rtl ? { rightToLeft: true } : {}) },
        paragraph: { spacing: { line, lineRule: LineRuleType.AUTO, after: 120 }, ...(rtl ? { bidirectional: true } : {}) },
      },
      heading1: heading(Math.round(s * 1.75), 0, 480, { color: textColor ?? '000000' }),
      heading2: heading(Math.round(s * 1.25), 360, 160, textColor ? { color: textColor } : {}),
      heading3: heading(Math.round(s * 1.08), 280, 120, { italics: true, ...(textColor ? { color: textColor } : {}) }),
      hyperlink: { run: { color: '1F4E79', underline: {} } },
      footnoteText: {
        run: { font, size: Math.round(s * 0.8) },
        paragraph: { spacing: { after: 40, line: 240 }, alignment: AlignmentType.JUSTIFIED },
      },
      caption: {
        run: { size: Math.round(s * 0.85) },
        paragraph: { alignment: AlignmentType.CENTER, spacing: { after: 280, line: 260 } },
      },
    },
    paragraphStyles: [
      {
        id: 'Quote',
        name: 'Quote',
        basedOn: 'Normal',
        run: { size: Math.round(s * 0.92) },
        paragraph: { indent: { left: 567, right: 567 }, spacing: { line: 276 } },
      },
      { id: 'ListContinue', name: 'List Continue', basedOn: 'Normal', paragraph: { indent: { left: 720 } } },
      { id: 'HeaderFooter', name: 'Header Footer', basedOn: 'Normal', run: { size: 18 }, paragraph: { spacing: { after: 0, line: 240 } } },
      {
        id: 'ChapterKicker',
        name: 'Chapter Kicker',
        basedOn: 'Normal',
        run: { size: Math.round(s * 0.9), allCaps: true },
        paragraph: { spacing: { after: 160 } },
      },
      {
        id: 'TocHeading',
        name: 'TOC Heading',
        basedOn: 'Normal',
        run: { size: Math.round(s * 1.5), bold: true },
        paragraph: { spacing: { after: 360 } },
      },
    ],
  };
}

const bullets = ['•', '–', '◦'];
const numberFormats = [LevelFormat.DECIMAL, LevelFormat.LOWER_LETTER, LevelFormat.LOWER_ROMAN];

const levelIndent = (n: number) => ({ indent: { left: 720 + 360 * n, hanging: 360 } });

/** `velmar-bullets` and `velmar-numbers`, nine levels each. */
export function docxNumbering(): INumberingOptions {
  const levels = Array.from({ length: 9 }, (_, n) => n);
  return {
    config: [
      {
        reference: 'velmar-bullets',
        levels: levels.map((n) => ({
          level: n,
          format: LevelFormat.BULLET,
          text: bullets[n % 3],
          alignment: AlignmentType.LEFT,
          style: { paragraph: levelIndent(n) },
        })),
      },
      {
        reference: 'velmar-numbers',
        levels: levels.map((n) => ({
          level: n,
          format: numberFormats[n % 3],
          text: `%${n + 1}.`,
          alignment: AlignmentType.LEFT,
          style: { paragraph: levelIndent(n) },
        })),
      },
    ],
  };
}
