import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../text/i18n';

interface Props {
  children: ReactNode;
  /** A change of this value (another thesis opened or closed) clears the fault shown. */
  resetKey?: unknown;
}

interface State {
  error: Error | null;
  resetKey: unknown;
}

/**
 * Keeps a fault in one part of the window from blanking the whole program: the thesis stays
 * in its store (and in the safety copy), and the part can be tried again. The fault belongs
 * to what was shown: once `resetKey` changes the part is drawn afresh.
 */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: Error): Partial<State> {
    return { error };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { error: null, resetKey: props.resetKey };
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
