import { useState, type FormEvent } from 'react';
import { getActiveEditor } from './activeeditor';
import { insertVideo } from './editing';
import { youtubeId } from '../model/youtube';
import { Dialog } from '../storage/Dialog';
import { t } from '../text/i18n';

/** "Inserisci video". */
export function VideoDialog({ onClose }: { onClose(): void }) {
  const [address, setAddress] = useState('');
  const [title, setTitle] = useState('');
  const blank = address.trim() === '';

  const apply = (event: FormEvent) => {
    event.preventDefault();
    if (blank) return;
    const editor = getActiveEditor();
    if (editor) insertVideo(editor, address, title);
    onClose();
  };

  return (
    <Dialog title={t('Inserisci video')} onClose={onClose}>
      <form onSubmit={apply}>
        <label>
          {t('Indirizzo del video')}
          <input
            autoFocus
            type="text"
            value={address}
            placeholder="https://www.youtube.com/watch?v=…"
            onChange={(e) => setAddress(e.target.value)}
          />
        </label>
        <p className="dialog-hint">{t('I video di YouTube vengono incorporati nella versione web; in Word e PDF diventano un link.')}</p>
        {!blank && !youtubeId(address) && (
          <label>
            {t('Titolo del video')}
            <input type="text" value={title} onChange={(e) => setTitle(e.target.value)} />
          </label>
        )}
        <div className="dialog-buttons">
          <button type="submit" disabled={blank}>
            {t('Inserisci')}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
