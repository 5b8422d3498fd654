import { X } from 'lucide-react';
import { lazy, Suspense, type ComponentType } from 'react';
import { useWindow } from '../state/windowStore';
import { ComingSoonPanel } from './comingSoon';
import { t } from '../text/i18n';
import { LinksPanel } from './panels/LinksPanel';
import { NotesPanel } from './panels/NotesPanel';
import { ResourcesPanel } from './panels/ResourcesPanel';
import { panelTitles } from './registry';

const SourcesPanel = lazy(() => import('./features').then((m) => ({ default: m.SourcesPanel })));

/** Panel content by name; features add theirs as they arrive. */
export const drawerPanels: Record<string, ComponentType> = {
  notes: NotesPanel,
  resources: ResourcesPanel,
  links: LinksPanel,
  sources: SourcesPanel,
};

export function Drawer() {
  const panel = useWindow((s) => s.panel);
  const setPanel = useWindow((s) => s.setPanel);
  if (!panel) return null;
  const Content = drawerPanels[panel] ?? ComingSoonPanel;
  return (
    <aside className="drawer" aria-label={t(panelTitles[panel] ?? panel)}>
      <header className="drawer-head">
        <h2>{t(panelTitles[panel] ?? panel)}</h2>
        <button
          type="button"
          className="icon-button"
          onClick={() => setPanel(null)}
          aria-label={t('Chiudi pannello')}
          title={t('Chiudi pannello')}
        >
          <X size={18} />
        </button>
      </header>
      <div className="drawer-body">
        <Suspense fallback={null}>
          <Content />
        </Suspense>
      </div>
    </aside>
  );
}
