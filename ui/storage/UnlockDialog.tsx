import { useState } from 'react';
import { t } from '../text/i18n';
import { envelopeHint, type SecretMode } from './envelope';
import { answerUnlock } from './lockStore';
import { BusyButton } from './BusyButton';
import { Dialog } from './Dialog';

/** Asks for the password or the recovery code of a protected thesis. */
export function UnlockDialog({ envelope, error }: { envelope: string; error: string | null }) {
  const [mode, setMode] = useState<SecretMode>('password');
  const [secret, setSecret] = useState('');
  const [visible, setVisible] = useState(false);
  const [busy, setBusy] = useState(false);
  const hint = mode === 'password' ? envelopeHint(envelope) : undefined;
  const submit = () => {
    if (secret.trim() === '' || busy) return;
    setBusy(true);
    // The password is passed exactly as typed; a recovery code is normalised anyway.
    answerUnlock({ secret: mode === 'password' ? secret : secret.trim(), mode });
  };
  const switchMode = () => {
    setMode(mode === 'password' ? 'recovery' : 'password');
    setSecret('');
  };
  const cancel = () => answerUnlock(null);
  return (
    <Dialog
      title={t('Tesi protetta')}
      onClose={cancel}
      footer={
        <>
          <button type="button" onClick={cancel}>
            {t('Annulla')}
          </button>
          <BusyButton className="primary" busy={busy} label={t('Apri')} disabled={secret.trim() === ''} onClick={submit} />
        </>
      }
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <p>{t('Questa tesi è cifrata. Inserisci la password per aprirla.')}</p>
        {hint && <p className="velmar-hint">{t('Promemoria: {hint}', { hint })}</p>}
        {mode === 'password' ? (
          <label>
            {t('Password della tesi')}
            <span className="velmar-secret">
              <input
                type={visible ? 'text' : 'password'}
                value={secret}
                autoFocus
                autoComplete="off"
                onChange={(event) => setSecret(event.target.value)}
              />
              <button type="button" onClick={() => setVisible(!visible)}>
                {visible ? t('Nascondi') : t('Mostra')}
              </button>
            </span>
          </label>
        ) : (
          <label>
            {t('Codice di recupero')}
            <input
              value={secret}
              autoFocus
              autoComplete="off"
              spellCheck={false}
              placeholder="XXXXX-XXXXX-…"
              onChange={(event) => setSecret(event.target.value)}
            />
          </label>
        )}
        {error && (
          <p className="velmar-error" role="alert">
            {t(error)}
          </p>
        )}
        <button type="button" className="link" onClick={switchMode}>
          {mode === 'password' ? t('Ho dimenticato la password → usa il codice di recupero') : t('← Usa la password')}
        </button>
      </form>
    </Dialog>
  );
}
