import { Dialog } from '../storage/Dialog';
import { t } from '../text/i18n';

/** The place a feature fills once it exists: says so plainly instead of doing nothing. */
export function ComingSoonDialog({ title, onClose }: { title: string; onClose: () => void }) {
  return (
    <Dialog title={title} onClose={onClose} layout="plain">
      <p className="coming-soon">{t('In arrivo: questa funzione sarà disponibile in una prossima versione di Velmar.')}</p>
    </Dialog>
  );
}

export function ComingSoonPanel() {
  return <p className="coming-soon">{t('In arrivo: questa funzione sarà disponibile in una prossima versione di Velmar.')}</p>;
}
