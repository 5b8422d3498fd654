import { lazy, Suspense } from 'react';
import { useThesis } from '../state/thesisStore';
import { StorageDialogs } from '../storage/StorageDialogs';
import { ContextMenu } from './ContextMenu';
import { DialogHost } from './DialogHost';
import { ErrorBoundary } from './ErrorBoundary';
import { useInterfaceLanguage } from './languageStore';
import { useAppStartup } from './startup';
import { Toasts } from './Toasts';
import { Welcome } from './Welcome';

// The main window (editor, panels) loads only when a thesis opens, so the welcome screen
// paints from a small first bundle.
const MainWindow = lazy(() => import('./MainWindow').then((module) => ({ default: module.MainWindow })));

function Shell() {
  useAppStartup();
  const open = useThesis((s) => s.project !== null);
  const session = useThesis((s) => s.session);
  return (
    <>
      <ErrorBoundary resetKey={session}>
        {open ? (
          <Suspense fallback={null}>
            <MainWindow />
          </Suspense>
        ) : (
          <Welcome />
        )}
      </ErrorBoundary>
      <ErrorBoundary resetKey={session}>
        <DialogHost thesisOpen={open} />
      </ErrorBoundary>
      <StorageDialogs />
      <ContextMenu />
      <Toasts />
    </>
  );
}

/** The whole interface, rebuilt when the interface language changes. */
export function App() {
  const version = useInterfaceLanguage((s) => s.version);
  return <Shell key={version} />;
}
