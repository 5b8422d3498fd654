import { AssistantStatusPanel, ProofPopover, SpellingSettings } from '../aids/spelling';
import { useProject } from '../model/projectStore';
import { StorageDialogs } from '../storage/StorageDialogs';
import { ContextMenu } from './ContextMenu';
import { DialogHost } from './DialogHost';
import { useInterfaceLanguage } from './languageStore';
import { MainWindow } from './MainWindow';
import { useAppStartup } from './startup';
import { Toasts } from './Toasts';
import { Welcome } from './Welcome';
import { drawerPanels } from './Drawer';
import { extraSettingsTabs } from './settings/ThesisSettingsDialog';

extraSettingsTabs.scrittura = SpellingSettings;
// The checker's status line stands in the assistant panel until the panel itself arrives.
drawerPanels.assistant ??= AssistantStatusPanel;

function Shell() {
  useAppStartup();
  const open = useProject((s) => s.project !== null);
  return (
    <>
      {open ? <MainWindow /> : <Welcome />}
      <DialogHost thesisOpen={open} />
      <StorageDialogs />
      <ContextMenu />
      {open && <ProofPopover />}
      <Toasts />
    </>
  );
}

/** The whole interface, rebuilt when the interface language changes. */
export function App() {
  const version = useInterfaceLanguage((s) => s.version);
  return <Shell key={version} />;
}
