import { newId } from './ids';
import type { DocNode, Languages, Layout, Meta, Stats, TranslationSettings } from './types';

/**
 * The academic year of a date: from September on it starts this year, before then it
 * started last year. Written as 2025/26.
 */
export function academicYear(date: Date = new Date()): string {
  const year = date.getMonth() >= 8 ? date.getFullYear() : date.getFullYear() - 1;
  return `${year}/${String((year + 1) % 100).padStart(2, '0')}`;
}

export function defaultLanguages(): Languages {
  return { primary: 'it', secondary: [] };
}

export function defaultTranslationSettings(): TranslationSettings {
  return { auto: true, engine: 'auto', reviser: 'off', combine: false };
}

/** Meta defaults; missing keys of a stored thesis take these values on load. */
export function defaultMeta(now: Date = new Date()): Meta {
  return {
    title: '',
    subtitle: '',
    author: '',
    studentId: '',
    university: '',
    department: '',
    degree: '',
    thesisType: 'Tesi di laurea magistrale',
    supervisor: '',
    coSupervisor: '',
    academicYear: academicYear(now),
    font: 'times',
    fontSize: 12,
    lineHeight: 1.5,
    citationStyle: 'umanistico',
    bibliographyTitle: 'Bibliografia',
    bibliographyMode: 'cited',
    notesRestart: 'chapter',
    qrCodes: 'footer',
    languages: defaultLanguages(),
    translation: defaultTranslationSettings(),
    dedication: '',
    acknowledgements: '',
    acknowledgementsPosition: 'end',
    wordGoal: 30000,
    deadline: '',
    includeToc: true,
  };
}

export function defaultLayout(): Layout {
  return {
    headerLeft: '{titolo}',
    headerCenter: '',
    headerRight: '{capitolo}',
    footerLeft: '',
    footerCenter: '{pagina}',
    footerRight: '',
    hideOnChapterStart: true,
    mirrored: false,
    paper: 'A4',
    marginTop: 2.5,
    marginBottom: 2.5,
    marginInner: 3,
    marginOuter: 2.5,
    paperMode: 'white',
    paperTemperature: 5000,
    paperColor: '#FBF7EC',
    paperInExport: false,
  };
}

export function emptyStats(): Stats {
  return { buckets: {}, daily: {}, exports: [], finalAt: null, freezeLog: [], byLang: {} };
}

/** The content of an empty chapter: one empty paragraph. */
/** An empty chapter: one paragraph, with its block id already, so opening it changes nothing. */
export function emptyDoc(): DocNode {
  return { type: 'doc', content: [{ type: 'paragraph', attrs: { id: newId() } }] };
}
