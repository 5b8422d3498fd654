// The fixed words printed in citations and bibliography entries, per document language.

import { baseLanguage } from '../model/labels';

export type CiteLabelKey =
  | 'page'
  | 'pages'
  | 'ivi'
  | 'ibidem'
  | 'editedBy'
  | 'accessed'
  | 'in'
  | 'and'
  | 'noDate'
  | 'thesis'
  | 'edition'
  | 'online'
  | 'deletedSource';

export type LabelLanguage = 'it' | 'en' | 'de' | 'es' | 'fr' | 'pt' | 'zh' | 'ja' | 'ru' | 'ar';

const columns: LabelLanguage[] = ['it', 'en', 'de', 'es', 'fr', 'pt', 'zh', 'ja', 'ru', 'ar'];

// One row per key, one cell per language in the order of `columns`.
const rows: Record<CiteLabelKey, string[]> = {
  page: ['p.', 'p.', 'S.', 'p.', 'p.', 'p.', '第', 'p.', 'с.', 'ص.'],
  pages: ['pp.', 'pp.', 'S.', 'pp.', 'p.', 'p.', '第', 'pp.', 'с.', 'ص.'],
  ivi: ['Ivi', 'Ibid.', 'Ebd.', 'Ibid.', 'Ibid.', 'Ibid.', '同上', '同上', 'Там же', 'المرجع نفسه'],
  ibidem: ['Ibidem', 'Ibid.', 'Ebd.', 'Ibidem', 'Ibidem', 'Ibidem', '同上', '同上', 'Там же', 'المرجع نفسه'],
  editedBy: ['a cura di', 'edited by', 'hrsg. von', 'ed.', 'sous la dir. de', 'org.', '编', '編', 'под ред.', 'تحرير'],
  accessed: [
    'consultato il',
    'accessed',
    'abgerufen am',
    'consultado el',
    'consulté le',
    'acesso em',
    '访问于',
    '閲覧日',
    'дата обращения',
    'تاريخ الاطلاع',
  ],
  in: ['in', 'in', 'in', 'en', 'dans', 'in', '载于', '所収', 'в', 'في'],
  and: ['e', 'and', 'und', 'y', 'et', 'e', '和', '・', 'и', 'و'],
  noDate: ['s.d.', 'n.d.', 'o. J.', 's. f.', 's. d.', 's.d.', '无日期', '日付なし', 'б. г.', 'د.ت.'],
  thesis: ['tesi', 'thesis', 'Abschlussarbeit', 'tesis', 'thèse', 'tese', '学位论文', '学位論文', 'диссертация', 'أطروحة'],
  edition: ['ed.', 'ed.', 'Aufl.', 'ed.', 'éd.', 'ed.', '版', '版', 'изд.', 'ط.'],
  online: ['online', 'online', 'online', 'en línea', 'en ligne', 'on-line', '在线', 'オンライン', 'онлайн', 'على الإنترنت'],
  deletedSource: [
    'fonte eliminata',
    'deleted source',
    'gelöschte Quelle',
    'fuente eliminada',
    'source supprimée',
    'fonte excluída',
    '已删除的文献',
    '削除された文献',
    'удалённый источник',
    'مصدر محذوف',
  ],
};

/** The label column of a language tag: its base language when the table has it, else English. */
export function labelLanguage(tag: string | null | undefined): LabelLanguage {
  const base = baseLanguage(tag || 'it') as LabelLanguage;
  return columns.includes(base) ? base : 'en';
}

export function citeLabel(key: CiteLabelKey, lang: LabelLanguage): string {
  return rows[key][columns.indexOf(lang)];
}

/** The label with its first letter upper-cased. */
export function capitalised(key: CiteLabelKey, lang: LabelLanguage): string {
  const word = citeLabel(key, lang);
  return word.charAt(0).toLocaleUpperCase(lang) + word.slice(1);
}
