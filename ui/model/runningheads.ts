// Running heads and feet: plain-text templates with placeholders such as {titolo}.

import type { Meta } from './types';

export interface RunningHeadValues {
  /** The current chapter, number and title ("2. Stato dell’arte"). */
  chapter: string;
  page: string | number;
  pages: string | number;
}

/**
 * Fills a running-head template. Placeholder names are matched without regard to case;
 * unknown placeholders stay as written.
 */
export function fillRunningHead(
  template: string,
  meta: Pick<Meta, 'title' | 'subtitle' | 'author' | 'university' | 'academicYear' | 'supervisor'>,
  values: RunningHeadValues,
): string {
  return template.replace(/\{([^{}]*)\}/g, (whole, name: string) => {
    switch (name.toLowerCase()) {
      case 'titolo':
        return meta.title ?? '';
      case 'sottotitolo':
        return meta.subtitle ?? '';
      case 'autore':
        return meta.author ?? '';
      case 'università':
      case 'universita':
        return meta.university ?? '';
      case 'anno':
        return meta.academicYear ?? '';
      case 'relatore':
        return meta.supervisor ?? '';
      case 'capitolo':
        return values.chapter;
      case 'pagina':
        return String(values.page);
      case 'pagine':
        return String(values.pages);
      default:
        return whole;
    }
  });
}
