import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../text/i18n';

interface State {
  error: Error | null;
}

/**
 * Keeps a fault in one part of the window from blanking the whole program: the thesis stays
 * in its store (and in the safety copy), and the part can be tried again.
 */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error('Errore dell’interfaccia:', error, info.componentStack);
  }

  override render() {
    if (!this.state.error) return this.props.children;
    return (
      <div className="error-panel" role="alert">
        <h2>{t('Qualcosa non ha funzionato in questa parte della finestra.')}</h2>
        <p>{t('La tesi è al sicuro: le modifiche restano nella copia automatica.')}</p>
        <p className="hint">{this.state.error.message}</p>
        <button type="button" className="primary" onClick={() => this.setState({ error: null })}>
          {t('Riprova')}
        </button>
      </div>
    );
  }
}
