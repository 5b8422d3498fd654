// The content of the settings tab "bibliografia": the citation style with a sample per
// style, the bibliography title, which sources it lists, and how notes are numbered.

import { useId } from 'react';
import type { Meta, Source } from '../model/types';
import { t } from '../text/i18n';
import { citationInline, citationNote } from '../citations/notes';
import { citationStyles, styleOf, type BibSource } from '../citations/types';
import { RunsText } from './RunsText';

export type BibliographySettingsValues = Pick<Meta, 'citationStyle' | 'bibliographyTitle' | 'bibliographyMode' | 'notesRestart'>;

export interface BibliographySettingsProps {
  /** The thesis settings shown here. */
  values: BibliographySettingsValues;
  /** The thesis's first source, for the samples; a sample book when there is none. */
  sampleSource: Source | null;
  /** The label language of the samples. */
  lang: string;
  /** Writes changed thesis settings (the store's `updateMeta`). */
  onChange(patch: Partial<BibliographySettingsValues>): void;
}

export const sampleBook: Partial<BibSource> = {
  id: 'esempio',
  type: 'book',
  authors: [{ family: 'Rode', given: 'Primo' }],
  title: 'Se questo è un uomo',
  publisher: 'Einaudi',
  place: 'Torino',
  year: '1958',
};

export function BibliographySettings({ values, sampleSource, lang, onChange }: BibliographySettingsProps) {
  const ids = useId();
  const current = styleOf(values.citationStyle).id;
  const sample = sampleSource ?? (sampleBook as Source);
  return (
    <div className="settings-bibliography">
      <fieldset>
        <legend>{t('Stile citazionale')}</legend>
        <p className="settings-hint">
          {t('Chiedi al relatore quale stile usare: si può cambiare in qualsiasi momento, tutte le citazioni si aggiornano.')}
        </p>
        <div className="style-cards" role="radiogroup" aria-label={t('Stile citazionale')}>
          {citationStyles.map((style) => (
            <button
              type="button"
              key={style.id}
              role="radio"
              aria-checked={style.id === current}
              className={style.id === current ? 'style-card is-on' : 'style-card'}
              onClick={() => onChange({ citationStyle: style.id })}
            >
              <strong>{t(style.label)}</strong>
              <span className="style-card-hint">{t(style.hint)}</span>
              <span className="style-card-sample" data-testid={`sample-${style.id}`}>
                <RunsText
                  runs={
                    style.kind === 'note'
                      ? citationNote(sample, '23', style.id, 'full', lang)
                      : citationInline(sample, '23', style.id, lang)
                  }
                />
              </span>
            </button>
          ))}
        </div>
      </fieldset>
      <div className="settings-field">
        <label htmlFor={`${ids}-title`}>{t('Titolo della bibliografia')}</label>
        <input
          id={`${ids}-title`}
          value={values.bibliographyTitle}
          onChange={(event) => onChange({ bibliographyTitle: event.target.value })}
        />
      </div>
      <fieldset>
        <legend>{t('Fonti in bibliografia')}</legend>
        <Choice
          name={`${ids}-mode`}
          value="cited"
          current={values.bibliographyMode}
          label={t('Solo quelle citate nel testo')}
          onPick={(mode) => onChange({ bibliographyMode: mode })}
        />
        <Choice
          name={`${ids}-mode`}
          value="all"
          current={values.bibliographyMode}
          label={t('Tutte quelle inserite')}
          onPick={(mode) => onChange({ bibliographyMode: mode })}
        />
      </fieldset>
      <fieldset>
        <legend>{t('Numerazione delle note')}</legend>
        <Choice
          name={`${ids}-notes`}
          value="chapter"
          current={values.notesRestart}
          label={t('Ricomincia a ogni capitolo')}
          onPick={(mode) => onChange({ notesRestart: mode })}
        />
        <Choice
          name={`${ids}-notes`}
          value="continuous"
          current={values.notesRestart}
          label={t('Continua per tutta la tesi')}
          onPick={(mode) => onChange({ notesRestart: mode })}
        />
      </fieldset>
    </div>
  );
}

function Choice({
  name,
  value,
  current,
  label,
  onPick,
}: {
  name: string;
  value: string;
  current: string;
  label: string;
  onPick(value: string): void;
}) {
  return (
    <label className="settings-choice">
      <input type="radio" name={name} value={value} checked={current === value} onChange={() => onPick(value)} />
      {label}
    </label>
  );
}
