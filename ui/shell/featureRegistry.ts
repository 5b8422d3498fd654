// Contributions of feature modules to the shell's registries. Imported by the lazily loaded
// parts of the window (main window, dialogs), so features stay out of the first bundle.
import { lazy } from 'react';
import { AssistantStatusPanel } from '../spelling/ProofStatus';
import { SpellingSettings } from '../spelling/SpellingSettings';
import { drawerPanels } from './Drawer';
import { writingSettings } from './settings/AppSettings';
import { extraSettingsTabs } from './settings/ThesisSettingsDialog';

extraSettingsTabs.scrittura = SpellingSettings;
writingSettings.component = SpellingSettings;
// The checker's status line stands in the assistant panel until the panel itself arrives.
drawerPanels.assistant ??= AssistantStatusPanel;
drawerPanels.images ??= lazy(() => import('../import/ImportDialogs').then((m) => ({ default: m.ImagesPanel })));
