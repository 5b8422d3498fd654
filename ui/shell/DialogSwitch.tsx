import { LinkDialog } from '../editor/LinkDialog';
import { VideoDialog } from '../editor/VideoDialog';
import { XrefDialog } from '../editor/XrefDialog';
import { lazy } from 'react';
import './featureRegistry';
import { useWindow } from '../state/windowStore';
import { storeEditorHost } from './editorHost';
import { ComingSoonDialog } from './comingSoon';
import { t } from '../text/i18n';
import { dialogTitles } from './registry';
import { AppSettingsDialog } from './settings/AppSettings';
import { ThesisSettingsDialog } from './settings/ThesisSettingsDialog';

const features = () => import('./features');
const CiteFeatureDialog = lazy(() => features().then((m) => ({ default: m.CiteFeatureDialog })));
const SourceFeatureDialog = lazy(() => features().then((m) => ({ default: m.SourceFeatureDialog })));
const PrintFeature = lazy(() => features().then((m) => ({ default: m.PrintFeature })));
const ImportDialog = lazy(() => import('../import/ImportDialogs').then((m) => ({ default: m.ImportDialog })));
const importDialogs = new Set(['import', 'pdfImport', 'imageImport', 'imageEdit']);
const StatsFeature = lazy(() => import('./stats/StatsFeature'));

/** The open dialog by name. Loaded on demand: it pulls in the editor and the exporters. */
export default function DialogSwitch({ thesisOpen }: { thesisOpen: boolean }) {
  const dialog = useWindow((s) => s.dialog);
  const closeDialog = useWindow((s) => s.closeDialog);
  if (!dialog) return null;
  if (!thesisOpen && dialog !== 'appSettings' && dialog !== 'import') return null;
  if (dialog === 'settings') return <ThesisSettingsDialog />;
  if (dialog === 'appSettings') return <AppSettingsDialog />;
  if (dialog === 'cite') return <CiteFeatureDialog />;
  if (dialog === 'source') return <SourceFeatureDialog />;
  if (dialog === 'print') return <PrintFeature trial={false} />;
  if (dialog === 'export') return <PrintFeature trial />;
  if (dialog === 'stats') return <StatsFeature />;
  if (dialog === 'link') return <LinkDialog host={storeEditorHost} onClose={closeDialog} />;
  if (dialog === 'video') return <VideoDialog onClose={closeDialog} />;
  if (importDialogs.has(dialog)) return <ImportDialog name={dialog} />;
  if (dialog === 'xref') return <XrefDialog host={storeEditorHost} onClose={closeDialog} />;
  return <ComingSoonDialog title={t(dialogTitles[dialog] ?? dialog)} onClose={closeDialog} />;
}
