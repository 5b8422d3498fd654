import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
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
