import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke, isBench } from '../bridge/bridge';
import { exposeAutomation } from './automation';
import { WelcomePlaceholder } from './WelcomePlaceholder';

exposeAutomation();

const container = document.getElementById('root');
if (container) {
  createRoot(container).render(
    <StrictMode>
      <WelcomePlaceholder />
    </StrictMode>,
  );
}

// Start-up measurement: the frame after the first render has been painted.
if (isBench()) {
  requestAnimationFrame(() => requestAnimationFrame(() => void invoke('selftest_log', { message: 'first paint' })));
}
