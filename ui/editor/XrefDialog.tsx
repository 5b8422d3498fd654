import { useMemo, useState } from 'react';
import { Bookmark, BookOpen, Hash, Image } from 'lucide-react';
import { getActiveEditor } from './activeeditor';
import { filterTargets, type TargetFilter } from './editing';
import { Dialog } from '../storage/Dialog';
import type { EditorHost } from './types';
import type { OutlineKind } from '../model/types';
import { t } from '../text/i18n';

const KIND_ICONS: Record<OutlineKind, typeof Hash> = { chapter: BookOpen, section: Hash, figure: Image, anchor: Bookmark };

const FILTERS: Array<[TargetFilter, string]> = [
  ['all', 'Tutto'],
  ['chapter', 'Capitoli'],
  ['section', 'Paragrafi'],
  ['figure', 'Figure'],
  ['anchor', 'Segnalibri'],
];

/** "Inserisci un rimando interno": pick a target of the outline. */
export function XrefDialog({ host, onClose }: { host: EditorHost; onClose(): void }) {
  const [query, setQuery] = useState('');
  const [kind, setKind] = useState<TargetFilter>('all');
  const list = host.outline().list;
  const shown = useMemo(() => filterTargets(list, query, kind), [list, query, kind]);

  const choose = (id: string) => {
    const editor = getActiveEditor();
    if (editor) editor.chain().focus().insertXref(id).run();
    onClose();
  };

  return (
    <Dialog title={t('Inserisci un rimando interno')} onClose={onClose}>
      <p className="dialog-hint">
        {t(
          'Il rimando mostra il numero aggiornato del capitolo, paragrafo o figura (es. «§ 3.2»), anche se in seguito sposti i capitoli. Per rimandare a un punto qualsiasi del testo, crea prima un segnalibro con il pulsante',
        )}{' '}
        <Bookmark size={14} aria-hidden="true" /> {t('della barra.')}
      </p>
      <div className="xref-filters">
        <input
          autoFocus
          type="search"
          value={query}
          placeholder={t('Cerca per titolo o numero…')}
          onChange={(e) => setQuery(e.target.value)}
        />
        <select value={kind} onChange={(e) => setKind(e.target.value as TargetFilter)}>
          {FILTERS.map(([value, label]) => (
            <option key={value} value={value}>
              {t(label)}
            </option>
          ))}
        </select>
      </div>
      {shown.length === 0 ? (
        <p className="xref-empty">
          {t('Nessun elemento trovato. Aggiungi paragrafi (stile «Paragrafo»), figure o segnalibri per poterli richiamare.')}
        </p>
      ) : (
        <ul className="xref-list">
          {shown.map((target) => {
            const Icon = KIND_ICONS[target.kind];
            return (
              <li key={target.id} style={{ paddingLeft: `${(target.level - 1) * 1.2}em` }}>
                <button type="button" onClick={() => choose(target.id)}>
                  <Icon size={14} aria-hidden="true" /> <span className="xref-label">{target.label}</span>{' '}
                  <span className="xref-title">{target.title || t('Senza titolo')}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Dialog>
  );
}
