import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke, isBench } from '../bridge/bridge';
import { applyTheme, readTheme } from '../storage/theme';
import { App } from './App';
import { exposeAutomation } from './automation';
import { initLanguage } from './languageStore';
import '../export/fonts.css';
import './shell.css';
import './features.css';

// Theme before the first render, so the window never flashes the wrong colours.
applyTheme(readTheme());
try {
  initLanguage();
} catch (error) {
  console.warn('Lingua dell’interfaccia non caricata:', error);
}
exposeAutomation();

const container = document.getElementById('root');
if (container) {
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// Start-up measurement: the frame after the first render has been painted.
if (isBench()) {
  requestAnimationFrame(() => requestAnimationFrame(() => void invoke('selftest_log', { message: 'first paint' })));
}
