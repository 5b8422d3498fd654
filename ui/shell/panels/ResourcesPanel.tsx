import { ExternalLink, Link2, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useThesis } from '../../state/thesisStore';
import { notify } from '../../state/notices';
import { openExternal } from '../../storage/fileops';
import { currentEditorActions } from '../actions';
import { t } from '../../text/i18n';
import { filterResources, normaliseAddress, resourceTitle } from './panelModel';

export const resourceDragType = 'application/x-velmar-resource';

export function ResourcesPanel() {
  const resources = useThesis((s) => s.project?.resources ?? []);
  const { addResource, updateResource, removeResource } = useThesis.getState();
  const [url, setUrl] = useState('');
  const [title, setTitle] = useState('');
  const [note, setNote] = useState('');
  const [query, setQuery] = useState('');
  const save = () => {
    if (!url.trim()) return;
    const address = normaliseAddress(url);
    addResource({ url: address, title: resourceTitle(title, address), note: note.trim() });
    setUrl('');
    setTitle('');
    setNote('');
  };
  const onEnter = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    }
  };
  const shown = filterResources(resources, query);
  const insert = (address: string, label: string) => {
    const editor = currentEditorActions();
    if (!editor) notify(t('Apri un capitolo per inserire il link.'), 'warn');
    else editor.insertLink(address, label);
  };
  return (
    <div className="panel">
      <input value={url} placeholder="https://…" onChange={(e) => setUrl(e.target.value)} onKeyDown={onEnter} aria-label={t('Indirizzo')} />
      <input
        value={title}
        placeholder={t('Titolo (facoltativo)')}
        onChange={(e) => setTitle(e.target.value)}
        onKeyDown={onEnter}
        aria-label={t('Titolo (facoltativo)')}
      />
      <input
        value={note}
        placeholder={t('Nota (facoltativa)')}
        onChange={(e) => setNote(e.target.value)}
        onKeyDown={onEnter}
        aria-label={t('Nota (facoltativa)')}
      />
      <button type="button" className="primary" disabled={!url.trim()} onClick={save}>
        {t('Salva link')}
      </button>
      {resources.length > 4 && (
        <input type="search" value={query} placeholder={t('Cerca tra le risorse…')} onChange={(e) => setQuery(e.target.value)} />
      )}
      {shown.length === 0 ? (
        <p className="hint">
          {query.trim() ? t('Nessun risultato.') : t('Salva qui i siti, gli articoli e i documenti che consulti più spesso.')}
        </p>
      ) : (
        <ul className="panel-list">
          {shown.map((resource) => (
            <li
              key={resource.id}
              className="panel-item"
              draggable
              onDragStart={(event) => {
                event.dataTransfer.setData(resourceDragType, resource.id);
                event.dataTransfer.setData('text/uri-list', resource.url);
                event.dataTransfer.effectAllowed = 'copy';
              }}
            >
              <input
                className="panel-item-title"
                value={resource.title}
                aria-label={t('Titolo')}
                onChange={(e) => updateResource(resource.id, { title: e.target.value })}
              />
              <span className="panel-item-meta">{resource.url}</span>
              {resource.note && <p className="panel-item-text">{resource.note}</p>}
              <span className="panel-item-tools">
                <button
                  type="button"
                  className="icon-button"
                  onClick={() => void openExternal(resource.url)}
                  aria-label={t('Apri nel browser')}
                  title={t('Apri nel browser')}
                >
                  <ExternalLink size={15} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  onClick={() => insert(resource.url, resource.title)}
                  aria-label={t('Inserisci come link (sul testo selezionato o al cursore)')}
                  title={t('Inserisci come link (sul testo selezionato o al cursore)')}
                >
                  <Link2 size={15} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  onClick={() => removeResource(resource.id)}
                  aria-label={t('Elimina')}
                  title={t('Elimina')}
                >
                  <Trash2 size={15} />
                </button>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
