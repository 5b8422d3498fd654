import { useProject } from '../model/projectStore';
import { ComingSoonDialog } from './comingSoon';
import { t } from './i18n';
import { dialogTitles } from './registry';
import { ThesisSettingsDialog } from './settings/ThesisSettingsDialog';

/** Shows the open dialog. Features register their dialogs here as they arrive. */
export function DialogHost({ thesisOpen }: { thesisOpen: boolean }) {
  const dialog = useProject((s) => s.dialog);
  const closeDialog = useProject((s) => s.closeDialog);
  if (!dialog) return null;
  if (!thesisOpen && dialog !== 'appSettings' && dialog !== 'import') return null;
  if (dialog === 'settings') return <ThesisSettingsDialog />;
  return <ComingSoonDialog title={t(dialogTitles[dialog] ?? dialog)} onClose={closeDialog} />;
}
