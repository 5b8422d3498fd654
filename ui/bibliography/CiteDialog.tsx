// "Cita una fonte" / "Modifica citazione": choose a source and a page locator, with a preview
// of the first note (note styles) or the in-text reference (author-date styles).

import { useId, useMemo, useState } from 'react';
import type { Source } from '../model/types';
import { t } from '../text/i18n';
import { Dialog } from '../storage/Dialog';
import { bibliographyEntry, sortSources } from '../citations/entries';
import { sourceLabel } from '../citations/names';
import { citationInline, citationNote } from '../citations/notes';
import { readSource, styleOf } from '../citations/types';
import { RunsText } from './RunsText';

export interface CiteDialogProps {
  /** The thesis's sources. */
  sources: Source[];
  /** The thesis's citation style and label language. */
  styleId: string;
  lang: string;
  /** The citation being edited (its source and locator), or null to insert a new one. */
  editing: { sourceId: string; locator: string } | null;
  /** The source chosen at the start when inserting (a pending source edit), if any. */
  initialSourceId?: string | null;
  /** Inserts a citation, or rewrites the edited one, with the source and the trimmed locator. */
  onApply(sourceId: string, locator: string): void;
  /** Opens the source dialog for a new source. */
  onNewSource(): void;
  onCancel(): void;
}

export function CiteDialog({ sources, styleId, lang, editing, initialSourceId = null, onApply, onNewSource, onCancel }: CiteDialogProps) {
  const [query, setQuery] = useState('');
  const [locator, setLocator] = useState(editing?.locator ?? '');
  const [chosen, setChosen] = useState<string | null>(() => {
    const wanted = editing?.sourceId ?? initialSourceId;
    return wanted && sources.some((source) => source.id === wanted) ? wanted : null;
  });
  const ids = useId();
  const style = styleOf(styleId);
  const sorted = useMemo(() => sortSources(sources.map((source) => readSource(source))), [sources]);
  const needle = query.trim().toLowerCase();
  const shown = needle ? sorted.filter((source) => `${sourceLabel(source)} ${source.container}`.toLowerCase().includes(needle)) : sorted;
  const selected = chosen ? sorted.find((source) => source.id === chosen) : undefined;

  const apply = (id: string | null = chosen) => {
    if (id) onApply(id, locator.trim());
  };

  if (sources.length === 0) {
    return (
      <Dialog title={t('Cita una fonte')} onClose={onCancel}>
        <p>{t('La bibliografia è vuota. Aggiungi una fonte (basta un DOI, un ISBN o un indirizzo web) e poi citala.')}</p>
        <button type="button" className="primary" onClick={onNewSource}>
          {t('Aggiungi la prima fonte')}
        </button>
      </Dialog>
    );
  }

  return (
    <Dialog
      title={t(editing ? 'Modifica citazione' : 'Cita una fonte')}
      onClose={onCancel}
      footer={
        <>
          <button type="button" onClick={onNewSource}>
            {t('Nuova fonte')}
          </button>
          <button type="button" onClick={onCancel}>
            {t('Annulla')}
          </button>
          <button type="button" className="primary" disabled={!selected} onClick={() => apply()}>
            {t(editing ? 'Aggiorna' : 'Inserisci citazione')}
          </button>
        </>
      }
    >
      <input
        className="cite-search"
        aria-label={t('Cerca per autore o titolo…')}
        placeholder={t('Cerca per autore o titolo…')}
        value={query}
        autoFocus
        onChange={(event) => setQuery(event.target.value)}
      />
      <label htmlFor={`${ids}-locator`}>{t('Pagina (es. 23 o 23-25)')}</label>
      <input
        id={`${ids}-locator`}
        className="cite-locator"
        placeholder={t('Pagina (es. 23 o 23-25)')}
        value={locator}
        onChange={(event) => setLocator(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            apply();
          }
        }}
      />
      <ul className="cite-list" role="listbox" aria-label={t('Fonti')}>
        {shown.map((source) => (
          <li
            key={source.id}
            role="option"
            aria-selected={source.id === chosen}
            className={source.id === chosen ? 'is-on' : undefined}
            onClick={() => setChosen(source.id)}
            onDoubleClick={() => {
              setChosen(source.id);
              apply(source.id);
            }}
          >
            <RunsText runs={bibliographyEntry(source, style.id, lang)} />
          </li>
        ))}
      </ul>
      {selected && (
        <div className="cite-preview">
          <div className="cite-preview-label">{t(style.kind === 'note' ? 'In nota apparirà (prima citazione)' : 'Nel testo apparirà')}</div>
          <div className="cite-preview-text" data-testid="cite-preview">
            <RunsText
              runs={
                style.kind === 'note'
                  ? citationNote(selected, locator.trim(), style.id, 'full', lang)
                  : citationInline(selected, locator.trim(), style.id, lang)
              }
            />
          </div>
        </div>
      )}
    </Dialog>
  );
}
