import { useState, type ComponentType } from 'react';
import { useWindow } from '../../state/windowStore';
import { ComingSoonPanel } from '../comingSoon';
import { Dialog } from '../../storage/Dialog';
import { t } from '../../text/i18n';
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
