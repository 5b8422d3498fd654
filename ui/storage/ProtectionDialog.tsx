import { useState } from 'react';
import { useThesis } from '../state/thesisStore';
import { errorText, t } from '../text/i18n';
import { cleanFileName } from './fileformat';
import { saveFile } from './fileops';
import { closeLock, type ProtectionKind } from './lockStore';
import { BusyButton } from './BusyButton';
import { Dialog } from './Dialog';
import { changeThesisPassword, disableProtection, enableProtection, newRecoveryCode } from './protection';

const titles: Record<Exclude<ProtectionKind, 'remove'>, string> = {
  enable: 'Proteggi la tesi con una password',
  change: 'Cambia la password',
  recovery: 'Nuovo codice di recupero',
};
const leads: Record<Exclude<ProtectionKind, 'remove'>, string> = {
  enable: 'La tesi e tutto il suo contenuto (testo, immagini, allegati) vengono cifrati. Servirà la password per aprirla.',
  change: 'Scegli una nuova password per la tesi.',
  recovery: 'Genera un nuovo codice di recupero. Il vecchio codice non funzionerà più. La password non cambia.',
};
const confirmLabels: Record<Exclude<ProtectionKind, 'remove'>, string> = {
  enable: 'Proteggi la tesi',
  change: 'Cambia password',
  recovery: 'Genera nuovo codice',
};

/** The text file that keeps a recovery code. */
export function recoveryCodeFile(title: string, code: string): { name: string; text: string } {
  const name = `Velmar - ${cleanFileName(title) || 'tesi'} - codice di recupero.txt`;
  const text = [
    t('Velmar — codice di recupero della tesi'),
    title,
    code,
    t('Conservalo: apre la tesi se dimentichi la password. Senza password né codice, la tesi non è recuperabile da nessuno.'),
  ].join('\n\n');
  return { name, text: `${text}\n` };
}

/** Switching protection on, changing the password, a new recovery code, or switching off. */
export function ProtectionDialog({ kind }: { kind: ProtectionKind }) {
  if (kind === 'remove') return <RemoveProtection />;
  return <SetProtection kind={kind} />;
}

function RemoveProtection() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const remove = async () => {
    setBusy(true);
    try {
      await disableProtection();
      closeLock();
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  };
  return (
    <Dialog
      title={t('Togliere la protezione?')}
      onClose={busy ? undefined : closeLock}
      footer={
        <>
          <button type="button" disabled={busy} onClick={closeLock}>
            {t('Annulla')}
          </button>
          <BusyButton className="danger" busy={busy} label={t('Togli la password')} onClick={() => void remove()} />
        </>
      }
    >
      <p>{t('Il file della tesi tornerà in chiaro, apribile da chiunque senza password. Vuoi procedere?')}</p>
      {error && (
        <p className="velmar-error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}

function SetProtection({ kind }: { kind: Exclude<ProtectionKind, 'remove'> }) {
  const title = useThesis((state) => state.project?.meta.title ?? '');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [visible, setVisible] = useState(false);
  const [hint, setHint] = useState('');
  const [accepted, setAccepted] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [code, setCode] = useState<string | null>(null);

  const tooShort = password.length > 0 && password.length < 8;
  const mismatch = repeat !== '' && repeat !== password;
  const needsPassword = kind !== 'recovery';
  const blocked = busy || (needsPassword && (password.length < 8 || repeat !== password)) || (kind === 'enable' && !accepted);

  const run = async () => {
    setBusy(true);
    setError(null);
    try {
      if (kind === 'enable') setCode(await enableProtection(password, hint.trim() || undefined));
      else if (kind === 'recovery') setCode(await newRecoveryCode());
      else {
        await changeThesisPassword(password);
        closeLock();
        return;
      }
    } catch (failure) {
      setError(errorText(failure));
    }
    setBusy(false);
  };

  if (code) {
    const saveCode = async () => {
      const file = recoveryCodeFile(title, code);
      try {
        await saveFile({ defaultName: file.name, filters: [], data: file.text, mime: 'text/plain' });
      } catch (failure) {
        setError(errorText(failure));
      }
    };
    return (
      <Dialog
        title={t(titles[kind])}
        footer={
          <button type="button" className="primary" onClick={closeLock}>
            {t('Fatto, l’ho salvato')}
          </button>
        }
      >
        <p>{kind === 'enable' ? t('La tesi è ora protetta con la password.') : t('Nuovo codice di recupero generato.')}</p>
        <p className="velmar-code">
          <code>{code}</code>
        </p>
        <p>
          <button type="button" onClick={() => void navigator.clipboard?.writeText(code)}>
            {t('Copia')}
          </button>
          <button type="button" onClick={() => void saveCode()}>
            {t('Salva in un file')}
          </button>
        </p>
        <p className="velmar-warning">
          {t(
            'Conserva questo codice in un posto sicuro (non nella stessa cartella della tesi). Apre la tesi se dimentichi la password. Senza la password e senza questo codice, la tesi non è recuperabile da nessuno, nemmeno dall’autore di Velmar.',
          )}
        </p>
        {error && (
          <p className="velmar-error" role="alert">
            {error}
          </p>
        )}
      </Dialog>
    );
  }

  return (
    <Dialog
      title={t(titles[kind])}
      onClose={busy ? undefined : closeLock}
      footer={
        <>
          <button type="button" disabled={busy} onClick={closeLock}>
            {t('Annulla')}
          </button>
          <BusyButton className="primary" busy={busy} label={t(confirmLabels[kind])} disabled={blocked} onClick={() => void run()} />
        </>
      }
    >
      <p>{t(leads[kind])}</p>
      {needsPassword && (
        <>
          <label>
            {kind === 'change' ? t('Nuova password') : t('Password')}
            <span className="velmar-secret">
              <input
                type={visible ? 'text' : 'password'}
                value={password}
                autoFocus
                autoComplete="new-password"
                onChange={(event) => setPassword(event.target.value)}
              />
              <button type="button" onClick={() => setVisible(!visible)}>
                {visible ? t('Nascondi') : t('Mostra')}
              </button>
            </span>
          </label>
          {tooShort && <p className="velmar-hint">{t('Almeno 8 caratteri.')}</p>}
          <label>
            {t('Ripeti la password')}
            <input
              type={visible ? 'text' : 'password'}
              value={repeat}
              autoComplete="new-password"
              onChange={(event) => setRepeat(event.target.value)}
            />
          </label>
          {mismatch && <p className="velmar-error">{t('Le password non coincidono.')}</p>}
        </>
      )}
      {kind === 'enable' && (
        <>
          <label>
            {t('Promemoria (facoltativo, non è la password)')}
            <input
              value={hint}
              maxLength={80}
              placeholder={t('Es. «la solita + l’anno»')}
              onChange={(event) => setHint(event.target.value)}
            />
          </label>
          <div className="velmar-notice">
            <strong>{t('Importante: la responsabilità della password è tua.')}</strong>
            <p>{t('Senza la password o il codice di recupero nessuno può aprire o recuperare la tesi.')}</p>
          </div>
          <label className="velmar-check">
            <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />
            {t('Ho capito e accetto: se perdo la password e il codice di recupero, la tesi non potrà essere recuperata.')}
          </label>
        </>
      )}
      {error && (
        <p className="velmar-error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}
