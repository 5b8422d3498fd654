// "Lingua": the document language of a print or export, shown only for translated theses.

import type { Thesis } from '../../model/types';
import { t } from '../../text/i18n';
import { translationCompleteness } from '../exportview';
import { languageName } from '../labels';

/** A language code, or `all` for one file per language. */
export type LanguageChoice = string;
export const allLanguages = 'all';

/** The thesis's languages, primary first. */
export function thesisLanguages(thesis: Thesis): string[] {
  const primary = thesis.meta.languages?.primary || 'it';
  return [primary, ...(thesis.meta.languages?.secondary ?? []).filter((lang) => lang && lang !== primary)];
}

/** The languages a choice stands for. */
export function chosenLanguages(thesis: Thesis, choice: LanguageChoice): string[] {
  return choice === allLanguages ? thesisLanguages(thesis) : [choice];
}

export interface LanguageChooserProps {
  thesis: Thesis;
  value: LanguageChoice;
  onChange(value: LanguageChoice): void;
  /** Offer "Tutte le lingue ({n} file)". */
  allowAll?: boolean;
}

export function LanguageChooser({ thesis, value, onChange, allowAll }: LanguageChooserProps) {
  const languages = thesisLanguages(thesis);
  if (languages.length < 2) return null;
  const primary = languages[0];
  const incomplete = chosenLanguages(thesis, value).filter((lang) => lang !== primary && translationCompleteness(thesis, lang) < 100);
  return (
    <div className="gx-language-chooser">
      <label>
        {t('Lingua')}{' '}
        <select value={value} onChange={(event) => onChange(event.target.value)}>
          {languages.map((lang) => (
            <option key={lang} value={lang}>
              {lang === primary
                ? `${languageName(lang)} ${t('principale')}`
                : `${languageName(lang)} ${translationCompleteness(thesis, lang)}%`}
            </option>
          ))}
          {allowAll && (
            <option value={allLanguages}>{t('Tutte le lingue ({n} file)|Tutte le lingue ({n} file)', { n: languages.length })}</option>
          )}
        </select>
      </label>
      {incomplete.length > 0 && (
        <p className="gx-hint" role="note">
          {t('Traduzione non completa in: {langs}. Le parti mancanti restano nella lingua principale.', {
            langs: incomplete.map(languageName).join(', '),
          })}
        </p>
      )}
    </div>
  );
}
