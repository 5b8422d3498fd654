// The printed words of an exported document, per document language. The keys are the
// same in every language; a language without a table uses English, no language Italian.

import { baseLanguage } from '../model/labels';
import { isRtlLanguage } from '../text/languages';

export type DocumentLabelKey =
  | 'chapter'
  | 'contents'
  | 'acknowledgements'
  | 'bibliography'
  | 'fig'
  | 'section'
  | 'supervisor'
  | 'coSupervisor'
  | 'candidate'
  | 'studentId'
  | 'academicYear'
  | 'degreeIn'
  | 'links'
  | 'linksIntro'
  | 'video'
  | 'brokenRef'
  | 'deletedSource'
  | 'page'
  | 'pages'
  | 'attachedOriginal'
  | 'pageOf'
  | 'approved'
  | 'introduction'
  | 'firstChapter'
  | 'conclusions'
  | 'untitledThesis'
  | 'untitled'
  | 'appendix';

export type DocumentLabels = Readonly<Record<DocumentLabelKey, string>>;

const it: DocumentLabels = {
  chapter: 'Capitolo',
  contents: 'Indice',
  acknowledgements: 'Ringraziamenti',
  bibliography: 'Bibliografia',
  fig: 'Fig.',
  section: '§',
  supervisor: 'Relatore',
  coSupervisor: 'Correlatore',
  candidate: 'Candidato/a',
  studentId: 'Matricola',
  academicYear: 'Anno accademico',
  degreeIn: 'Corso di laurea in',
  links: 'Collegamenti',
  linksIntro: 'Inquadra un codice con la fotocamera del telefono per aprire il collegamento. Il numero corrisponde al richiamo nel testo.',
  video: 'Video',
  brokenRef: 'rimando non valido',
  deletedSource: 'fonte eliminata',
  page: 'p.',
  pages: 'pp.',
  attachedOriginal: 'Documento originale allegato e non modificato',
  pageOf: 'pagina {i} di {n}',
  approved: 'Approvato',
  introduction: 'Introduzione',
  firstChapter: 'Primo capitolo',
  conclusions: 'Conclusioni',
  untitledThesis: 'Tesi senza titolo',
  untitled: 'Senza titolo',
  appendix: 'Appendice',
};

const en: DocumentLabels = {
  chapter: 'Chapter',
  contents: 'Contents',
  acknowledgements: 'Acknowledgements',
  bibliography: 'Bibliography',
  fig: 'Fig.',
  section: '§',
  supervisor: 'Supervisor',
  coSupervisor: 'Co-supervisor',
  candidate: 'Candidate',
  studentId: 'Student ID',
  academicYear: 'Academic year',
  degreeIn: 'Degree in',
  links: 'Links',
  linksIntro: 'Scan a code with your phone camera to open the link. The number matches the reference in the text.',
  video: 'Video',
  brokenRef: 'invalid reference',
  deletedSource: 'deleted source',
  page: 'p.',
  pages: 'pp.',
  attachedOriginal: 'Original document attached, unmodified',
  pageOf: 'page {i} of {n}',
  approved: 'Approved',
  introduction: 'Introduction',
  firstChapter: 'First chapter',
  conclusions: 'Conclusions',
  untitledThesis: 'Untitled thesis',
  untitled: 'Untitled',
  appendix: 'Appendix',
};

const de: DocumentLabels = {
  chapter: 'Kapitel',
  contents: 'Inhaltsverzeichnis',
  acknowledgements: 'Danksagung',
  bibliography: 'Literaturverzeichnis',
  fig: 'Abb.',
  section: '§',
  supervisor: 'Betreuer/in',
  coSupervisor: 'Zweitbetreuer/in',
  candidate: 'Verfasser/in',
  studentId: 'Matrikelnummer',
  academicYear: 'Studienjahr',
  degreeIn: 'Studiengang',
  links: 'Links',
  linksIntro: 'Scannen Sie einen Code mit der Handykamera, um den Link zu öffnen. Die Nummer entspricht dem Verweis im Text.',
  video: 'Video',
  brokenRef: 'ungültiger Verweis',
  deletedSource: 'gelöschte Quelle',
  page: 'S.',
  pages: 'S.',
  attachedOriginal: 'Originaldokument unverändert beigefügt',
  pageOf: 'Seite {i} von {n}',
  approved: 'Genehmigt',
  introduction: 'Einleitung',
  firstChapter: 'Erstes Kapitel',
  conclusions: 'Fazit',
  untitledThesis: 'Arbeit ohne Titel',
  untitled: 'Ohne Titel',
  appendix: 'Anhang',
};

const es: DocumentLabels = {
  chapter: 'Capítulo',
  contents: 'Índice',
  acknowledgements: 'Agradecimientos',
  bibliography: 'Bibliografía',
  fig: 'Fig.',
  section: '§',
  supervisor: 'Director/a',
  coSupervisor: 'Codirector/a',
  candidate: 'Candidato/a',
  studentId: 'N.º de matrícula',
  academicYear: 'Curso académico',
  degreeIn: 'Grado en',
  links: 'Enlaces',
  linksIntro: 'Escanea un código con la cámara del teléfono para abrir el enlace. El número corresponde a la llamada en el texto.',
  video: 'Vídeo',
  brokenRef: 'referencia no válida',
  deletedSource: 'fuente eliminada',
  page: 'p.',
  pages: 'pp.',
  attachedOriginal: 'Documento original adjunto sin modificar',
  pageOf: 'página {i} de {n}',
  approved: 'Aprobado',
  introduction: 'Introducción',
  firstChapter: 'Primer capítulo',
  conclusions: 'Conclusiones',
  untitledThesis: 'Tesis sin título',
  untitled: 'Sin título',
  appendix: 'Apéndice',
};

const fr: DocumentLabels = {
  chapter: 'Chapitre',
  contents: 'Table des matières',
  acknowledgements: 'Remerciements',
  bibliography: 'Bibliographie',
  fig: 'Fig.',
  section: '§',
  supervisor: 'Directeur/trice',
  coSupervisor: 'Codirecteur/trice',
  candidate: 'Candidat/e',
  studentId: 'N° étudiant',
  academicYear: 'Année universitaire',
  degreeIn: 'Diplôme en',
  links: 'Liens',
  linksIntro: 'Scannez un code avec l’appareil photo du téléphone pour ouvrir le lien. Le numéro correspond à l’appel dans le texte.',
  video: 'Vidéo',
  brokenRef: 'renvoi non valide',
  deletedSource: 'source supprimée',
  page: 'p.',
  pages: 'p.',
  attachedOriginal: 'Document original joint, non modifié',
  pageOf: 'page {i} sur {n}',
  approved: 'Approuvé',
  introduction: 'Introduction',
  firstChapter: 'Premier chapitre',
  conclusions: 'Conclusions',
  untitledThesis: 'Thèse sans titre',
  untitled: 'Sans titre',
  appendix: 'Annexe',
};

const pt: DocumentLabels = {
  chapter: 'Capítulo',
  contents: 'Sumário',
  acknowledgements: 'Agradecimentos',
  bibliography: 'Referências',
  fig: 'Fig.',
  section: '§',
  supervisor: 'Orientador/a',
  coSupervisor: 'Coorientador/a',
  candidate: 'Candidato/a',
  studentId: 'Matrícula',
  academicYear: 'Ano letivo',
  degreeIn: 'Curso de',
  links: 'Links',
  linksIntro: 'Aponte a câmera do telefone para um código para abrir o link. O número corresponde à chamada no texto.',
  video: 'Vídeo',
  brokenRef: 'referência inválida',
  deletedSource: 'fonte excluída',
  page: 'p.',
  pages: 'p.',
  attachedOriginal: 'Documento original anexado, sem alterações',
  pageOf: 'página {i} de {n}',
  approved: 'Aprovado',
  introduction: 'Introdução',
  firstChapter: 'Primeiro capítulo',
  conclusions: 'Conclusões',
  untitledThesis: 'Tese sem título',
  untitled: 'Sem título',
  appendix: 'Apêndice',
};

const zh: DocumentLabels = {
  chapter: '第',
  contents: '目录',
  acknowledgements: '致谢',
  bibliography: '参考文献',
  fig: '图',
  section: '§',
  supervisor: '导师',
  coSupervisor: '副导师',
  candidate: '作者',
  studentId: '学号',
  academicYear: '学年',
  degreeIn: '专业',
  links: '链接',
  linksIntro: '用手机相机扫描二维码即可打开链接。编号与正文中的标注对应。',
  video: '视频',
  brokenRef: '无效引用',
  deletedSource: '已删除的文献',
  page: '第',
  pages: '第',
  attachedOriginal: '附原始文件，未经修改',
  pageOf: '第 {i} 页，共 {n} 页',
  approved: '已批准',
  introduction: '引言',
  firstChapter: '第一章',
  conclusions: '结论',
  untitledThesis: '无标题论文',
  untitled: '无标题',
  appendix: '附录',
};

const ja: DocumentLabels = {
  chapter: '第',
  contents: '目次',
  acknowledgements: '謝辞',
  bibliography: '参考文献',
  fig: '図',
  section: '§',
  supervisor: '指導教員',
  coSupervisor: '副指導教員',
  candidate: '著者',
  studentId: '学籍番号',
  academicYear: '学年度',
  degreeIn: '専攻',
  links: 'リンク',
  linksIntro: 'スマートフォンのカメラでコードを読み取るとリンクが開きます。番号は本文中の参照に対応します。',
  video: '動画',
  brokenRef: '無効な参照',
  deletedSource: '削除された文献',
  page: 'p.',
  pages: 'pp.',
  attachedOriginal: '原本を変更せずに添付',
  pageOf: '{n} ページ中 {i} ページ',
  approved: '承認済み',
  introduction: '序論',
  firstChapter: '第一章',
  conclusions: '結論',
  untitledThesis: '無題の論文',
  untitled: '無題',
  appendix: '付録',
};

const ru: DocumentLabels = {
  chapter: 'Глава',
  contents: 'Содержание',
  acknowledgements: 'Благодарности',
  bibliography: 'Список литературы',
  fig: 'Рис.',
  section: '§',
  supervisor: 'Научный руководитель',
  coSupervisor: 'Научный консультант',
  candidate: 'Автор',
  studentId: 'Номер зачётной книжки',
  academicYear: 'Учебный год',
  degreeIn: 'Направление подготовки',
  links: 'Ссылки',
  linksIntro: 'Наведите камеру телефона на код, чтобы открыть ссылку. Номер соответствует сноске в тексте.',
  video: 'Видео',
  brokenRef: 'недействительная ссылка',
  deletedSource: 'удалённый источник',
  page: 'с.',
  pages: 'с.',
  attachedOriginal: 'Оригинальный документ приложен без изменений',
  pageOf: 'страница {i} из {n}',
  approved: 'Одобрено',
  introduction: 'Введение',
  firstChapter: 'Первая глава',
  conclusions: 'Заключение',
  untitledThesis: 'Работа без названия',
  untitled: 'Без названия',
  appendix: 'Приложение',
};

const ar: DocumentLabels = {
  chapter: 'الفصل',
  contents: 'المحتويات',
  acknowledgements: 'شكر وتقدير',
  bibliography: 'المراجع',
  fig: 'شكل',
  section: '§',
  supervisor: 'المشرف',
  coSupervisor: 'المشرف المشارك',
  candidate: 'الطالب/ة',
  studentId: 'الرقم الجامعي',
  academicYear: 'العام الدراسي',
  degreeIn: 'تخصص',
  links: 'الروابط',
  linksIntro: 'امسح الرمز بكاميرا الهاتف لفتح الرابط. يطابق الرقم الإحالة في النص.',
  video: 'فيديو',
  brokenRef: 'إحالة غير صالحة',
  deletedSource: 'مصدر محذوف',
  page: 'ص.',
  pages: 'ص.',
  attachedOriginal: 'الوثيقة الأصلية مرفقة دون تعديل',
  pageOf: 'الصفحة {i} من {n}',
  approved: 'معتمد',
  introduction: 'مقدمة',
  firstChapter: 'الفصل الأول',
  conclusions: 'الخاتمة',
  untitledThesis: 'أطروحة بلا عنوان',
  untitled: 'بلا عنوان',
  appendix: 'ملحق',
};

const tables: Record<string, DocumentLabels> = { it, en, de, es, fr, pt, zh, ja, ru, ar };

/** The label table of a document language. */
export function documentLabels(lang?: string | null): DocumentLabels {
  if (!lang) return it;
  return tables[baseLanguage(lang)] ?? en;
}

/** "Capitolo 3", or "第3章" in Chinese and Japanese. */
export function chapterKicker(number: string, lang?: string | null): string {
  const base = baseLanguage(lang || 'it');
  if (base === 'zh' || base === 'ja') return `第${number}章`;
  return `${documentLabels(lang).chapter} ${number}`;
}

/** True for languages written right to left. */
export function isRtl(lang?: string | null): boolean {
  return isRtlLanguage(lang);
}

/** The separator before a cross-reference page number (", " in most languages). */
export function pageRefSeparator(lang?: string | null): string {
  const base = baseLanguage(lang);
  if (base === 'ar' || base === 'fa' || base === 'ur') return '، ';
  if (base === 'zh' || base === 'ja') return '，';
  return ', ';
}

const languageNames: Record<string, string> = {
  it: 'italiano',
  en: 'English',
  de: 'Deutsch',
  es: 'español',
  fr: 'français',
  pt: 'português',
  zh: '中文',
  ja: '日本語',
  ru: 'русский',
  ar: 'العربية',
};

/** A language's name written in that language (Intl where it knows it). */
export function languageName(lang: string): string {
  try {
    const name = new Intl.DisplayNames([lang], { type: 'language' }).of(lang);
    if (name && name !== lang) return name;
  } catch {
    // An unknown or malformed tag falls through to the fixed table.
  }
  return languageNames[baseLanguage(lang)] ?? lang;
}
