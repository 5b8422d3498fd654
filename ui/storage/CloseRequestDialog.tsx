import { useEffect, useRef } from 'react';
import { useThesis } from '../state/thesisStore';
import { t } from '../text/i18n';
import { cancelClose, closeRequestStore, closeWithoutSaving, saveAndClose } from './handshake';
import { BusyButton } from './BusyButton';
import { Dialog } from './Dialog';

/** "Salvare le modifiche?" when the window is closed with unsaved changes. */
export function CloseRequestDialog() {
  const { open, saving } = closeRequestStore();
  const title = useThesis((state) => state.project?.meta.title);
  const saveButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (open) saveButton.current?.focus();
  }, [open]);
  if (!open) return null;
  return (
    <Dialog
      title={t('Salvare le modifiche?')}
      onClose={saving ? undefined : cancelClose}
      footer={
        <>
          <button type="button" disabled={saving} onClick={() => void closeWithoutSaving()}>
            {t('Non salvare')}
          </button>
          <button type="button" disabled={saving} onClick={cancelClose}>
            {t('Annulla')}
          </button>
          <BusyButton ref={saveButton} className="primary" busy={saving} label={t('Salva')} onClick={() => void saveAndClose()} />
        </>
      }
    >
      <p>{t('La tesi «{title}» ha modifiche non salvate.', { title: title || t('Tesi senza titolo') })}</p>
      <p>{t('Se chiudi senza salvare, le ultime modifiche restano solo nella copia di sicurezza automatica.')}</p>
    </Dialog>
  );
}
