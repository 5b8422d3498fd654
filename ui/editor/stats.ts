// Word and page counts of a chapter as the interface shows them. The counting itself is
// the thesis model's, so every count in the program agrees.
import { chapterSize as modelChapterSize, countWords, plainText, wordsPerPage, type ChapterSize } from '../model/content';
import type { DocNode } from '../model/types';
import { t } from '../text/i18n';

export { countWords, plainText, wordsPerPage, type ChapterSize };

export function chapterSize(content: DocNode, title: string, fontSize = 12, lineHeight = 1.5): ChapterSize {
  return modelChapterSize({ id: '', title, content }, fontSize, lineHeight);
}

export interface MeasuredPages {
  pages: number;
  words: number;
}

export interface PageCount {
  text: string;
  title: string;
  measured: boolean;
}

/**
 * The page count shown for a chapter: the pages measured by the print preview while the word
 * count still matches, else the estimate marked with "~".
 */
export function pageCount(size: ChapterSize, measured: MeasuredPages | undefined, locale = 'it'): PageCount {
  const format = new Intl.NumberFormat(locale);
  if (measured && measured.words === size.words) {
    return { text: format.format(measured.pages), title: t('Pagine misurate nell’anteprima di stampa'), measured: true };
  }
  return {
    text: `~${format.format(size.pages)}`,
    title: t('Pagine stimate: il numero esatto compare dopo l’anteprima PDF'),
    measured: false,
  };
}

export function wordsPerPageNotice(fontSize: number, lineHeight: number, locale = 'it'): string {
  return t(
    'Con queste impostazioni una pagina contiene circa {n} parole: il conteggio delle pagine nella barra laterale è una stima basata su questo valore.',
    { n: new Intl.NumberFormat(locale).format(wordsPerPage(fontSize, lineHeight)) },
  );
}
