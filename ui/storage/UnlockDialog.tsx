import { useState } from 'react';
import { t } from '../text/i18n';
import { envelopeHint, type SecretMode } from './envelope';
import { answerUnlock } from './lockStore';
import { BusyButton } from './BusyButton';
import { Dialog } from './Dialog';

/**
 * Asks for the password or the recovery code of a protected thesis; stays open, busy, while
 * the answer is tried (`trying`), which can take seconds.
 */
export function UnlockDialog({
  envelope,
  error,
  trying = false,
  firstMode = 'password',
}: {
  envelope: string;
  error: string | null;
  trying?: boolean;
  /** Asked again after a wrong secret, the dialog starts with the kind of secret that was tried. */
  firstMode?: SecretMode;
}) {
  const [mode, setMode] = useState<SecretMode>(firstMode);
  const [secret, setSecret] = useState('');
  const [visible, setVisible] = useState(false);
  const busy = trying;
  const hint = mode === 'password' ? envelopeHint(envelope) : undefined;
  const submit = () => {
    if (secret.trim() === '' || busy) return;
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
                readOnly={busy}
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
              readOnly={busy}
              spellCheck={false}
              placeholder="XXXXX-XXXXX-…"
              onChange={(event) => setSecret(event.target.value)}
            />
          </label>
        )}
        {busy && (
          <p className="velmar-hint" role="status">
            {t('Verifica in corso…')}
          </p>
        )}
        {error && !busy && (
          <p className="velmar-error" role="alert">
            {t(error)}
          </p>
        )}
        <button type="button" className="link" onClick={switchMode} disabled={busy}>
          {mode === 'password' ? t('Ho dimenticato la password → usa il codice di recupero') : t('← Usa la password')}
        </button>
      </form>
    </Dialog>
  );
}
