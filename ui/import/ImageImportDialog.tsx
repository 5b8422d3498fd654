import { useEffect, useState } from 'react';
import { addFoundImage } from './library';
import { licenceOf } from './licences';
import { searchImages, type FoundImage, type IntendedUse } from './openverse';
import { getActiveEditor } from '../editor/activeeditor';
import { figureOf } from '../editor/paste';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { Dialog } from '../storage/Dialog';
import { fetchUrl } from '../storage/fileops';
import { errorText, t } from '../text/i18n';

const uses: ReadonlyArray<{ id: IntendedUse; label: string }> = [
  { id: 'modification', label: 'Posso ritagliarle e modificarle' },
  { id: 'commercial', label: 'Anche per uso commerciale' },
  { id: 'all', label: 'Tutte le licenze libere' },
];

function badge(found: FoundImage): string {
  const short = t(licenceOf(found.licence).short);
  return found.licenceVersion && found.licence !== 'unknown' ? `${short} ${found.licenceVersion}` : short;
}

/** A result's thumbnail, fetched through the host: the page itself loads no outside images. */
function Thumbnail({ address }: { address: string }) {
  const [src, setSrc] = useState('');
  useEffect(() => {
    let live = true;
    let url = '';
    fetchUrl(address)
      .then((file) => {
        if (!live || !file.contentType.startsWith('image/')) return;
        url = URL.createObjectURL(new Blob([file.bytes as BlobPart], { type: file.contentType }));
        setSrc(url);
      })
      .catch(() => {});
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [address]);
  return src ? <img src={src} alt="" /> : <span className="image-thumb-empty" />;
}

/** The search of openly licensed images, adding a result to the library or at the cursor. */
export function ImageImportDialog() {
  const [query, setQuery] = useState('');
  const [use, setUse] = useState<IntendedUse>('modification');
  const [results, setResults] = useState<FoundImage[]>([]);
  const [page, setPage] = useState(0);
  const [more, setMore] = useState(false);
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const close = () => useWindow.getState().closeDialog();

  const search = async (next: number) => {
    if (!query.trim()) return;
    setBusy(true);
    setMessage('');
    try {
      const found = await searchImages(query, next, use);
      setResults((old) => (next === 1 ? found.results : [...old, ...found.results]));
      setPage(next);
      setMore(found.more);
      if (next === 1 && found.results.length === 0) setMessage(t('Nessun risultato. Prova con parole diverse, anche in inglese.'));
    } catch {
      setMessage(t('Ricerca non riuscita. Controlla la connessione a internet e riprova.'));
    } finally {
      setBusy(false);
    }
  };

  const take = async (found: FoundImage, insert: boolean) => {
    setBusy(true);
    try {
      const image = await addFoundImage(found);
      const info = [t(licenceOf(found.licence).short), found.creator].filter(Boolean).join(', ');
      notify(t('Immagine aggiunta ({info})', { info }), 'ok');
      if (insert) {
        getActiveEditor()?.chain().focus().insertContent(figureOf(image)).run();
        close();
      }
    } catch (error) {
      setMessage(t('Download non riuscito: {msg}', { msg: errorText(error) }));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog title={t('Cerca immagini con licenza libera')} onClose={close} width="extraWide" layout="plain">
      <form
        className="image-search"
        onSubmit={(event) => {
          event.preventDefault();
          void search(1);
        }}
      >
        <input
          type="search"
          value={query}
          autoFocus
          aria-label={t('Cerca')}
          placeholder={t('Es. piazza del Campo Siena, cellula vegetale, Colosseo…')}
          onChange={(e) => setQuery(e.target.value)}
        />
        <label>
          {t('Uso previsto')}{' '}
          <select value={use} onChange={(e) => setUse(e.target.value as IntendedUse)}>
            {uses.map((u) => (
              <option key={u.id} value={u.id}>
                {t(u.label)}
              </option>
            ))}
          </select>
        </label>
        <button type="submit" className="primary" disabled={busy || !query.trim()}>
          {t('Cerca')}
        </button>
      </form>
      {message && <p className="dialog-error">{message}</p>}
      <ul className="image-results">
        {results.map((found) => (
          <li key={found.id}>
            {found.thumbnail ? <Thumbnail address={found.thumbnail} /> : <span className="image-thumb-empty" />}
            <strong>{found.title || t('Senza titolo')}</strong>
            <span>{found.creator ? t('di {name}', { name: found.creator }) : t('autore non indicato')}</span>
            <span>{found.source}</span>
            <span className={`licence-badge licence-${licenceOf(found.licence).level}`}>{badge(found)}</span>
            <span>
              <button type="button" disabled={busy} onClick={() => void take(found, true)}>
                {t('Inserisci')}
              </button>
              <button type="button" disabled={busy} onClick={() => void take(found, false)}>
                {t('Salva')}
              </button>
            </span>
          </li>
        ))}
      </ul>
      {more && (
        <button type="button" disabled={busy} onClick={() => void search(page + 1)}>
          {t('Altri risultati')}
        </button>
      )}
    </Dialog>
  );
}
