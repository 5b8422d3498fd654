import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke, isBench } from '../bridge/bridge';
import { registerActions } from '../state/actions';
import { applyTheme, readTheme } from '../storage/theme';
import { App } from './App';
import { exposeAutomation } from './automation';
import { initLanguage } from './languageStore';
import { windowActions } from './windowActions';
import '../export/fonts.css';
import './shell.css';
import './features.css';

// Theme before the first render, so the window never flashes the wrong colours.
applyTheme(readTheme());
exposeAutomation();
// Before the first render: the sidebar and menus read their labels from the table.
registerActions(windowActions);

function render(): void {
  const container = document.getElementById('root');
  if (!container) return;
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// The first render waits for the interface language's table; a failure still renders.
initLanguage()
  .catch((error: unknown) => console.warn('Lingua dell’interfaccia non caricata:', error))
  .finally(render);

// Start-up measurement: the frame after the first render has been painted.
if (isBench()) {
  requestAnimationFrame(() => requestAnimationFrame(() => void invoke('selftest_log', { message: 'first paint' })));
}
