import { useProject } from '../model/projectStore';
import { Drawer } from './Drawer';
import { t } from './i18n';
import { PageView } from './PageView';
import { Sidebar } from './Sidebar';

export function MainWindow() {
  const focusMode = useProject((s) => s.focusMode);
  const toggleFocus = useProject((s) => s.toggleFocus);
  return (
    <div className={`app${focusMode ? ' is-focus' : ''}`}>
      {!focusMode && <Sidebar />}
      <main className="main-area">
        {focusMode && (
          <button type="button" className="leave-focus" onClick={toggleFocus}>
            {t('Esci dalla modalità concentrazione (Esc)')}
          </button>
        )}
        <PageView />
      </main>
      {!focusMode && <Drawer />}
    </div>
  );
}
