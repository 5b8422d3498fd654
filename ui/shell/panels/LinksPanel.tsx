import { useMemo } from 'react';
import { listCrossReferences } from '../../model/content';
import { useThesis } from '../../state/thesisStore';
import { useWindow } from '../../state/windowStore';
import { t } from '../../text/i18n';
import { isMac } from '../../state/actions';
import { chapterLinks } from './panelModel';

export function LinksPanel() {
  const thesis = useThesis((s) => s.project);
  const outline = useThesis((s) => s.outline);
  const chapterId = useThesis((s) => s.currentChapterId);
  const { selectChapter } = useThesis.getState();
  const { openDialog, navigateTo } = useWindow.getState();
  const links = useMemo(
    () => (thesis && chapterId ? chapterLinks(thesis, outline, listCrossReferences(thesis), chapterId) : null),
    [thesis, outline, chapterId],
  );
  if (!links) return null;
  return (
    <div className="panel">
      <button type="button" className="primary" onClick={() => openDialog('xref')}>
        {t('Inserisci un rimando')}
      </button>
      <p className="hint">
        {t(
          'I rimandi si aggiornano da soli quando sposti capitoli o paragrafi. Nel testo: {key}+clic o doppio clic su un rimando per raggiungerlo.',
          { key: isMac() ? '⌘' : 'Ctrl' },
        )}
      </p>
      {links.brokenInThesis > 0 && (
        <p className="hint is-warning">
          {links.brokenInThesis === 1
            ? t('1 rimando punta a contenuti eliminati: nel testo è evidenziato in rosso.')
            : t(
                '{n} rimando punta a un contenuto eliminato: nel testo è evidenziato in rosso.|{n} rimandi puntano a contenuti eliminati: nel testo sono evidenziati in rosso.',
                { n: links.brokenInThesis },
              )}
        </p>
      )}
      <h3>{t('In uscita da questo capitolo ({n})', { n: links.outgoing.length })}</h3>
      {links.outgoing.length === 0 ? (
        <p className="hint">{t('Nessun rimando in questo capitolo.')}</p>
      ) : (
        <ul className="panel-list">
          {links.outgoing.map((link, i) => (
            <li key={i} className={`panel-item${link.entry ? '' : ' is-broken'}`}>
              <button type="button" className="link-button" disabled={!link.entry} onClick={() => link.entry && navigateTo(link.entry.id)}>
                {link.entry ? `${link.entry.label} — ${link.entry.title}` : t('Rimando non valido')}
              </button>
              <span className="panel-item-meta">{link.context}</span>
            </li>
          ))}
        </ul>
      )}
      <h3>{t('In entrata da altri capitoli ({n})', { n: links.incoming.length })}</h3>
      {links.incoming.length === 0 ? (
        <p className="hint">{t('Nessun altro capitolo rimanda qui.')}</p>
      ) : (
        <ul className="panel-list">
          {links.incoming.map((link, i) => (
            <li key={i} className="panel-item">
              <button type="button" className="link-button" onClick={() => selectChapter(link.fromChapterId)}>
                {t('da {from}', { from: link.fromLabel })} → {link.entry.label}
              </button>
              <span className="panel-item-meta">{link.context}</span>
            </li>
          ))}
        </ul>
      )}
      <h3>{t('Punti di arrivo in questo capitolo ({n})', { n: links.targets.length })}</h3>
      {links.targets.length === 0 ? (
        <p className="hint">{t('Paragrafi, figure e segnalibri di questo capitolo compariranno qui.')}</p>
      ) : (
        <ul className="panel-list">
          {links.targets.map((entry) => (
            <li key={entry.id} className="panel-item">
              <button type="button" className="link-button" onClick={() => navigateTo(entry.id)}>
                {entry.label} — {entry.title}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
