// "Nuova fonte" / "Modifica fonte": the look-up box for new sources, every field of the
// chosen type, and a live preview of the bibliography entry.

import { useEffect, useId, useRef, useState } from 'react';
import type { Source } from '../model/types';
import { errorText, t } from '../text/i18n';
import { BusyButton } from '../storage/BusyButton';
import { Dialog } from '../storage/Dialog';
import { getSettings } from '../storage/settingsStore';
import { bibliographyEntry } from '../citations/entries';
import { sourceTypes, styleOf, type SourceType } from '../citations/types';
import { recogniseIdentifier, unrecognisedIdentifier } from './identifiers';
import type { ImportedSource } from './imported';
import { LookupError, lookupServers, lookupSource } from './lookup';
import { RunsText } from './RunsText';
import { fieldLabel, formSource, formValues, typeFields, typeLabels, type FormField, type SourceFormValues } from './sourceform';

export type NoticeKind = 'ok' | 'warn' | 'error';

export interface SourceDialogProps {
  /** The source being edited, or null for a new one. */
  source: Source | null;
  /** The thesis's citation style and label language, for the preview. */
  styleId: string;
  lang: string;
  /** Receives every field of the form (new source: to add; edited one: to store over it). */
  onSave(fields: ImportedSource): void;
  onCancel(): void;
  /** Shows a short notice (the app's toast). */
  notify(text: string, kind: NoticeKind): void;
  /** The look-up used by "Compila"; by default the services named in the settings. */
  lookup?: (text: string) => Promise<ImportedSource>;
}

const kindHints = {
  doi: 'DOI riconosciuto: i dati arrivano da Crossref.',
  isbn: 'ISBN riconosciuto: i dati arrivano da Open Library.',
  url: 'Indirizzo web: Velmar legge titolo, autore e data dalla pagina.',
  none: 'Oppure compila i campi qui sotto.',
} as const;

const defaultLookup = (text: string) => lookupSource(text, { servers: lookupServers(getSettings()) });

export function SourceDialog({ source, styleId, lang, onSave, onCancel, notify, lookup = defaultLookup }: SourceDialogProps) {
  const [values, setValues] = useState<SourceFormValues>(() => formValues(source));
  const [query, setQuery] = useState('');
  const [busy, setBusy] = useState(false);
  const [lookupError, setLookupError] = useState<string | null>(null);
  const [titleMissing, setTitleMissing] = useState(false);
  const mounted = useRef(true);
  const ids = useId();
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const set = (field: keyof SourceFormValues, value: string) => setValues((old) => ({ ...old, [field]: value }));
  const kind = recogniseIdentifier(query).kind;

  const fill = async () => {
    if (!query.trim() || busy) return;
    if (kind === 'none') {
      setLookupError(t(unrecognisedIdentifier));
      return;
    }
    setBusy(true);
    setLookupError(null);
    try {
      const found = await lookup(query);
      if (!mounted.current) return;
      setValues(formValues(found));
    } catch (error) {
      if (!mounted.current) return;
      const message = errorText(error);
      if (error instanceof LookupError && error.code === 'not-found' && kind === 'isbn')
        setLookupError(t('ISBN non trovato: compila i dati a mano.'));
      else if (error instanceof LookupError && error.code === 'unrecognised') setLookupError(t(unrecognisedIdentifier));
      else setLookupError(t('Ricerca non riuscita ({msg}). Controlla l’identificativo o compila a mano.', { msg: message }));
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const save = () => {
    const fields = formSource(values);
    if (!fields.title) {
      setTitleMissing(true);
      notify(t('Inserisci almeno il titolo'), 'warn');
      return;
    }
    onSave(fields);
  };

  const preview = values.title.trim() ? bibliographyEntry(formSource(values), styleId, lang) : null;
  const field = (name: FormField) => {
    const id = `${ids}-${name}`;
    const label = fieldLabel(name, values.type);
    if (name === 'editors')
      return <NamesField key={name} id={id} label={t(label)} value={values.editors} onChange={(value) => set('editors', value)} />;
    return (
      <div className="source-field" key={name}>
        <label htmlFor={id}>{t(label)}</label>
        <input
          id={id}
          type={name === 'accessed' ? 'date' : 'text'}
          value={values[name]}
          onChange={(event) => set(name, event.target.value)}
        />
      </div>
    );
  };

  return (
    <Dialog
      title={t(source ? 'Modifica fonte' : 'Nuova fonte')}
      onClose={onCancel}
      footer={
        <>
          <button type="button" onClick={onCancel}>
            {t('Annulla')}
          </button>
          <button type="button" className="primary" onClick={save}>
            {t(source ? 'Salva' : 'Aggiungi alla bibliografia')}
          </button>
        </>
      }
    >
      {!source && (
        <div className="source-lookup">
          <div className="source-lookup-row">
            <input
              aria-label={t('Incolla un DOI, un ISBN o l’indirizzo di una pagina web')}
              placeholder={t('Incolla un DOI, un ISBN o l’indirizzo di una pagina web')}
              value={query}
              autoFocus
              onChange={(event) => {
                setQuery(event.target.value);
                setLookupError(null);
              }}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  void fill();
                }
              }}
            />
            <BusyButton busy={busy} label={t('Compila')} disabled={!query.trim()} onClick={() => void fill()} />
          </div>
          {lookupError ? (
            <p className="source-lookup-error" role="alert">
              {lookupError}
            </p>
          ) : (
            <p className="source-lookup-hint">{t(kindHints[query.trim() ? kind : 'none'])}</p>
          )}
        </div>
      )}
      <div className="source-field">
        <label htmlFor={`${ids}-type`}>{t('Tipo')}</label>
        <select id={`${ids}-type`} value={values.type} onChange={(event) => set('type', event.target.value as SourceType)}>
          {sourceTypes.map((type) => (
            <option key={type} value={type}>
              {t(typeLabels[type])}
            </option>
          ))}
        </select>
      </div>
      <NamesField
        id={`${ids}-authors`}
        label={t('Autori')}
        value={values.authors}
        onChange={(value) => set('authors', value)}
        hint={t('Cognome, Nome; separati da punto e virgola')}
      />
      <div className="source-field">
        <label htmlFor={`${ids}-title`}>{t('Titolo')}</label>
        <input
          id={`${ids}-title`}
          value={values.title}
          aria-invalid={titleMissing && !values.title.trim()}
          onChange={(event) => {
            set('title', event.target.value);
            setTitleMissing(false);
          }}
        />
      </div>
      {typeFields[values.type].map(field)}
      <div className="source-field">
        <label htmlFor={`${ids}-note`}>{t('Nota personale')}</label>
        <textarea id={`${ids}-note`} value={values.note} rows={2} onChange={(event) => set('note', event.target.value)} />
        <small>{t('Non compare nella bibliografia')}</small>
      </div>
      {preview && (
        <div className="source-preview">
          <div className="source-preview-label">
            {t('Anteprima')} · {t(styleOf(styleId).label)}
          </div>
          <div className="source-preview-entry" data-testid="source-preview">
            <RunsText runs={preview} />
          </div>
        </div>
      )}
    </Dialog>
  );
}

function NamesField({
  id,
  label,
  value,
  onChange,
  hint,
}: {
  id: string;
  label: string;
  value: string;
  onChange(value: string): void;
  hint?: string;
}) {
  return (
    <div className="source-field">
      <label htmlFor={id}>{label}</label>
      <input id={id} value={value} placeholder={t('Rode, Primo; Duvoziz, Rovoz')} onChange={(event) => onChange(event.target.value)} />
      {hint && <small>{hint}</small>}
    </div>
  );
}
