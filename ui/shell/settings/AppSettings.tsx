import { useState, type ComponentType } from 'react';
import { useWindow } from '../../state/windowStore';
import { ComingSoonPanel } from '../comingSoon';
import { Dialog } from '../../storage/Dialog';
import { loadSettings, startAfreshSettings, useSettings } from '../../storage/settingsStore';
import { notify } from '../../state/notices';
import { errorText, t } from '../../text/i18n';
import { interfaceLanguages } from '../../text/languages';
import { useInterfaceLanguage } from '../languageStore';

/** One button per interface language, each with its own name in its own direction. */
export function InterfaceLanguageButtons() {
  const current = useInterfaceLanguage((s) => s.language);
  const setLanguage = useInterfaceLanguage((s) => s.setLanguage);
  return (
    <fieldset className="choices language-buttons">
      <legend>{t('Lingua dell’app (menu e documentazione)')}</legend>
      <div className="button-row">
        {interfaceLanguages.map((language) => (
          <button
            key={language.id}
            type="button"
            dir={language.rtl ? 'rtl' : 'ltr'}
            lang={language.id}
            aria-pressed={language.id === current}
            className={language.id === current ? 'is-selected' : ''}
            onClick={() => void setLanguage(language.id)}
          >
            {language.ownName}
          </button>
        ))}
      </div>
    </fieldset>
  );
}

/**
 * Shown while the stored settings cannot be read: nothing is written over them until the
 * student tries again (the keyring may just have been locked) or keeps them aside and
 * starts with the settings now on screen.
 */
export function UnreadableSettingsNotice() {
  const reason = useSettings((s) => s.unreadable);
  const [busy, setBusy] = useState(false);
  if (reason === null) return null;
  const act = async (action: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await action();
    } catch (error) {
      notify(errorText(error), 'error');
    } finally {
      setBusy(false);
    }
  };
  const startAfresh = async () => {
    const keptAs = await startAfreshSettings();
    notify(keptAs ? t('Le impostazioni illeggibili sono conservate in «{name}».', { name: keptAs }) : t('Impostazioni salvate'));
  };
  return (
    <div className="velmar-warning" role="alert">
      <p>{t('Le impostazioni salvate non si possono leggere, quindi le modifiche valgono solo fino alla chiusura.')}</p>
      <p className="velmar-hint">{reason}</p>
      <div className="button-row">
        <button type="button" disabled={busy} onClick={() => void act(loadSettings)}>
          {t('Riprova')}
        </button>
        <button type="button" disabled={busy} onClick={() => void act(startAfresh)}>
          {t('Metti da parte e ricomincia')}
        </button>
      </div>
    </div>
  );
}

/** Content of the settings tab "App"; the service sections join it as their features arrive. */
export function AppTab() {
  return (
    <>
      <InterfaceLanguageButtons />
      <ComingSoonPanel />
    </>
  );
}

/** Content a feature contributes to the application settings' second tab. */
export const writingSettings: { component: ComponentType | null } = { component: null };

const appTabs = [
  { id: 'services', label: 'Lingua e servizi' },
  { id: 'writing', label: 'Correttore e assistente' },
] as const;

/** "Impostazioni dell’app": reachable also without a thesis. */
export function AppSettingsDialog() {
  const [tab, setTab] = useState<(typeof appTabs)[number]['id']>('services');
  const close = () => useWindow.getState().closeDialog();
  const Writing = writingSettings.component ?? ComingSoonPanel;
  return (
    <Dialog
      layout="plain"
      title={t('Impostazioni dell’app')}
      width="wide"
      onClose={close}
      footer={
        <button type="button" className="primary" onClick={close}>
          {t('Fatto')}
        </button>
      }
    >
      <UnreadableSettingsNotice />
      <div className="settings-tabs horizontal" role="tablist">
        {appTabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={entry.id === tab}
            className={entry.id === tab ? 'is-active' : ''}
            onClick={() => setTab(entry.id)}
          >
            {t(entry.label)}
          </button>
        ))}
      </div>
      <div className="settings-panel" role="tabpanel">
        {tab === 'services' ? <AppTab /> : <Writing />}
      </div>
    </Dialog>
  );
}
