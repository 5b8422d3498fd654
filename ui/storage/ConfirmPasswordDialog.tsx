import { useState } from 'react';
import { useThesis } from '../state/thesisStore';
import { errorText, t } from '../text/i18n';
import { verifyPassword, type ProtectionState } from './envelope';
import { answerConfirm } from './lockStore';
import { BusyButton } from './BusyButton';
import { Dialog } from './Dialog';

/** Confirms a sensitive action, with the thesis password when the thesis is protected. */
export function ConfirmPasswordDialog({ reason }: { reason: string }) {
  const protection = useThesis((state) => state.crypto) as ProtectionState | null;
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    if (!protection) {
      answerConfirm(true);
      return;
    }
    setBusy(true);
    try {
      if (await verifyPassword(protection, password)) {
        answerConfirm(true);
        return;
      }
      setError(t('Password non corretta.'));
    } catch (failure) {
      setError(errorText(failure));
    }
    setBusy(false);
  };
  return (
    <Dialog
      title={t('Conferma')}
      onClose={() => answerConfirm(false)}
      footer={
        <>
          <button type="button" onClick={() => answerConfirm(false)}>
            {t('Annulla')}
          </button>
          <BusyButton className="primary" busy={busy} label={t('Conferma')} onClick={() => void confirm()} />
        </>
      }
    >
      <p>{t(reason)}</p>
      {protection && (
        <label>
          {t('Password della tesi')}
          <input type="password" value={password} autoFocus autoComplete="off" onChange={(event) => setPassword(event.target.value)} />
        </label>
      )}
      {error && (
        <p className="velmar-error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}
