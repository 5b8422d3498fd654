import { useEffect } from 'react';
import { ProofPopover } from '../spelling/ProofPopover';
import { RepetitionPopover } from '../editor/repetition/RepetitionPopover';
import { repetitionLookups } from './repetitionLookups';
import './featureRegistry';
import { useWindow } from '../state/windowStore';
import { installEditorBridge } from './editorBridge';
import { Drawer } from './Drawer';
import { PageView } from './PageView';
import { Sidebar } from './Sidebar';

export function MainWindow() {
  const focusMode = useWindow((s) => s.focusMode);
  useEffect(() => installEditorBridge(), []);
  return (
    <div className={`app${focusMode ? ' is-focus' : ''}`}>
      {!focusMode && <Sidebar />}
      <main className="main-area">
        <PageView />
      </main>
      {!focusMode && <Drawer />}
      <ProofPopover />
      <RepetitionPopover lookups={repetitionLookups} />
    </div>
  );
}
