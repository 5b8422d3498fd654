// The "Bibliografia" side panel: the thesis's sources in bibliography order, with adding,
// importing, searching, citing, editing and deleting.

import { Quote } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { Source } from '../model/types';
import { errorText, t } from '../text/i18n';
import { bibliographyEntry, sortSources } from '../citations/entries';
import { sourceLabel } from '../citations/names';
import { readSource, styleOf } from '../citations/types';
import { parseBibliographyFile, pickBibliographyFile, type PickedBibliography } from './importfile';
import type { ImportedSource } from './imported';
import { RunsText } from './RunsText';
import type { NoticeKind } from './SourceDialog';
import { typeLabels } from './sourceform';

export interface BibliographyPanelProps {
  /** The thesis's sources (newest first, as stored). */
  sources: Source[];
  /** The thesis's citation style and label language. */
  styleId: string;
  lang: string;
  /** Citations per source id (the notes index's `citeCount`). */
  citeCount: Record<string, number>;
  /** Opens the source dialog for a new source. */
  onAdd(): void;
  /** Opens the source dialog for a source. */
  onEdit(sourceId: string): void;
  /** Opens the cite dialog with a source chosen. */
  onCite(sourceId: string): void;
  /** Deletes a source (asked and confirmed here). */
  onRemove(sourceId: string): void;
  /** Adds imported sources with de-duplication; answers how many were added. */
  onImport(sources: ImportedSource[]): number;
  /** Opens the settings tab "bibliografia". */
  onOpenStyleSettings(): void;
  notify(text: string, kind: NoticeKind): void;
  /** Asks a yes/no question. */
  confirm(question: string): boolean | Promise<boolean>;
  /** Asks for the file to import; by default the app's file dialog. */
  pickFile?: () => Promise<PickedBibliography | null>;
}

export function BibliographyPanel(props: BibliographyPanelProps) {
  const { sources, styleId, lang, citeCount, notify } = props;
  const [query, setQuery] = useState('');
  const style = styleOf(styleId);
  const sorted = useMemo(() => sortSources(sources.map((source) => readSource(source))), [sources]);
  const searching = sources.length > 5 && query.trim() !== '';
  const needle = query.trim().toLowerCase();
  const shown = searching
    ? sorted.filter((source) => [sourceLabel(source), source.container, source.doi, source.isbn].join(' ').toLowerCase().includes(needle))
    : sorted;

  const importFile = async () => {
    let file: PickedBibliography | null;
    try {
      file = await (props.pickFile ?? pickBibliographyFile)();
    } catch (error) {
      notify(t('File non leggibile: {msg}', { msg: errorText(error) }), 'error');
      return;
    }
    if (!file) return;
    let result;
    try {
      result = parseBibliographyFile(file);
    } catch (error) {
      notify(t('File non leggibile: {msg}', { msg: errorText(error) }), 'error');
      return;
    }
    const added = result.sources.length ? props.onImport(result.sources) : 0;
    const present = result.sources.length - added;
    const imported = t('{n} fonte importata|{n} fonti importate', { n: added });
    notify(present > 0 ? `${imported} ${t('({n} già presente)|({n} già presenti)', { n: present })}` : imported, 'ok');
    if (result.skipped.length) {
      const list = result.skipped
        .slice(0, 3)
        .map((entry) =>
          entry.line ? `${t('riga {line}', { line: entry.line })} ${entry.key}: ${entry.reason}` : `${entry.key}: ${entry.reason}`,
        )
        .join('; ');
      notify(
        t('{n} voce non letta: {list}|{n} voci non lette: {list}', {
          n: result.skipped.length,
          list: result.skipped.length > 3 ? `${list}; …` : list,
        }),
        'warn',
      );
    }
  };

  const remove = async (id: string) => {
    const count = citeCount[id] ?? 0;
    const question = count
      ? t(
          'La fonte è citata {n} volta: la citazione resterà segnalata come non valida. Eliminarla?|La fonte è citata {n} volte: le citazioni resteranno segnalate come non valide. Eliminarla?',
          { n: count },
        )
      : t('Eliminare la fonte?');
    if (await props.confirm(question)) props.onRemove(id);
  };

  return (
    <section className="bib-panel" aria-label={t('Bibliografia')}>
      <div className="bib-panel-actions">
        <button type="button" className="primary" onClick={props.onAdd}>
          {t('Aggiungi fonte')}
        </button>
        <button type="button" title={t('File .bib o CSL-JSON esportato da Zotero, Mendeley, JabRef')} onClick={() => void importFile()}>
          {t('Importa')}
        </button>
      </div>
      <p className="bib-panel-hint">
        {t('Stile')}:{' '}
        <button type="button" className="link" onClick={props.onOpenStyleSettings}>
          {t(style.label)}
        </button>
        . {t('Per citare, posiziona il cursore nel testo e usa')} <Quote size={14} aria-hidden="true" /> {t('o «Cita» nella barra.')}
      </p>
      {sources.length > 5 && (
        <input
          className="bib-search"
          aria-label={t('Cerca per autore, titolo, DOI…')}
          placeholder={t('Cerca per autore, titolo, DOI…')}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
      )}
      {shown.length === 0 ? (
        <p className="bib-empty">
          {t(
            searching
              ? 'Nessun risultato.'
              : 'Aggiungi libri, articoli e siti: incolla un DOI, un ISBN o un indirizzo e Velmar compila i dati da solo.',
          )}
        </p>
      ) : (
        <ul className="bib-list">
          {shown.map((source) => {
            const count = citeCount[source.id] ?? 0;
            return (
              <li key={source.id} className="bib-item" data-source={source.id}>
                <div className="bib-entry">
                  <RunsText runs={bibliographyEntry(source, style.id, lang)} />
                </div>
                <div className="bib-meta">
                  <span>{t(typeLabels[source.type])}</span> · <span>{count ? t('citata {n}×', { n: count }) : t('non citata')}</span>
                </div>
                <div className="bib-item-actions">
                  <button type="button" onClick={() => props.onCite(source.id)}>
                    {t('Cita nel testo')}
                  </button>
                  <button type="button" onClick={() => props.onEdit(source.id)}>
                    {t('Modifica')}
                  </button>
                  <button type="button" onClick={() => void remove(source.id)}>
                    {t('Elimina')}
                  </button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
