import { X } from 'lucide-react';
import { useProject } from '../model/projectStore';
import { ComingSoonPanel } from './comingSoon';
import { t } from './i18n';
import { panelTitles } from './registry';

export function Drawer() {
  const panel = useProject((s) => s.panel);
  const setPanel = useProject((s) => s.setPanel);
  if (!panel) return null;
  return (
    <aside className="drawer" aria-label={t(panelTitles[panel] ?? panel)}>
      <header className="drawer-head">
        <h2>{t(panelTitles[panel] ?? panel)}</h2>
        <button type="button" className="icon-button" onClick={() => setPanel(null)} aria-label={t('Chiudi pannello')} title={t('Chiudi pannello')}>
          <X size={18} />
        </button>
      </header>
      <div className="drawer-body">
        <ComingSoonPanel />
      </div>
    </aside>
  );
}
