import { useEffect } from 'react';
import { ProofPopover } from '../spelling/ProofPopover';
import './featureRegistry';
import { useProject } from '../model/projectStore';
import { installEditorBridge } from './editorBridge';
import { Drawer } from './Drawer';
import { PageView } from './PageView';
import { Sidebar } from './Sidebar';

export function MainWindow() {
  const focusMode = useProject((s) => s.focusMode);
  useEffect(() => installEditorBridge(), []);
  return (
    <div className={`app${focusMode ? ' is-focus' : ''}`}>
      {!focusMode && <Sidebar />}
      <main className="main-area">
        <PageView />
      </main>
      {!focusMode && <Drawer />}
      <ProofPopover />
    </div>
  );
}
