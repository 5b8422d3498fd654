// The printed words of a document, per document language: the part of the document-label
// table that the thesis model needs (new theses, outline labels). The exporters own the rest.

export type DocLabelKey = 'chapter' | 'fig' | 'introduction' | 'firstChapter' | 'conclusions' | 'bibliography';

type LabelTable = Record<DocLabelKey, string>;

const tables: Record<string, LabelTable> = {
  it: {
    chapter: 'Capitolo',
    fig: 'Fig.',
    introduction: 'Introduzione',
    firstChapter: 'Primo capitolo',
    conclusions: 'Conclusioni',
    bibliography: 'Bibliografia',
  },
  en: {
    chapter: 'Chapter',
    fig: 'Fig.',
    introduction: 'Introduction',
    firstChapter: 'First chapter',
    conclusions: 'Conclusions',
    bibliography: 'Bibliography',
  },
  de: {
    chapter: 'Kapitel',
    fig: 'Abb.',
    introduction: 'Einleitung',
    firstChapter: 'Erstes Kapitel',
    conclusions: 'Fazit',
    bibliography: 'Literaturverzeichnis',
  },
  es: {
    chapter: 'Capítulo',
    fig: 'Fig.',
    introduction: 'Introducción',
    firstChapter: 'Primer capítulo',
    conclusions: 'Conclusiones',
    bibliography: 'Bibliografía',
  },
  fr: {
    chapter: 'Chapitre',
    fig: 'Fig.',
    introduction: 'Introduction',
    firstChapter: 'Premier chapitre',
    conclusions: 'Conclusions',
    bibliography: 'Bibliographie',
  },
  pt: {
    chapter: 'Capítulo',
    fig: 'Fig.',
    introduction: 'Introdução',
    firstChapter: 'Primeiro capítulo',
    conclusions: 'Conclusões',
    bibliography: 'Referências',
  },
  zh: { chapter: '第', fig: '图', introduction: '引言', firstChapter: '第一章', conclusions: '结论', bibliography: '参考文献' },
  ja: { chapter: '第', fig: '図', introduction: '序論', firstChapter: '第一章', conclusions: '結論', bibliography: '参考文献' },
  ru: {
    chapter: 'Глава',
    fig: 'Рис.',
    introduction: 'Введение',
    firstChapter: 'Первая глава',
    conclusions: 'Заключение',
    bibliography: 'Список литературы',
  },
  ar: { chapter: 'الفصل', fig: 'شكل', introduction: 'مقدمة', firstChapter: 'الفصل الأول', conclusions: 'الخاتمة', bibliography: 'المراجع' },
};

/** The base of a language tag: the part before the first hyphen or underscore, lower case. */
export function baseLanguage(tag: string | undefined | null): string {
  return (tag ?? '').split(/[-_]/)[0].toLowerCase();
}

/** A printed word in a document language; unknown languages use English, none uses Italian. */
export function docLabel(key: DocLabelKey, lang?: string | null): string {
  if (!lang) return tables.it[key];
  return (tables[baseLanguage(lang)] ?? tables.en)[key];
}

/** "Capitolo 3", or "第3章" in Chinese and Japanese. */
export function chapterLabel(number: string, lang?: string | null): string {
  const base = baseLanguage(lang || 'it');
  if (base === 'zh' || base === 'ja') return `第${number}章`;
  return `${docLabel('chapter', lang)} ${number}`;
}
