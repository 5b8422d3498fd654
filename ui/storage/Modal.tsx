// A minimal modal frame for the dialogs of this folder, until the main window's own.

import { useEffect, useId, type ComponentProps, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import './modal.css';

export interface ModalProps {
  title: string;
  /** Escape and a click outside; absent while the dialog must not be dismissed. */
  onCancel?: () => void;
  children: ReactNode;
  footer?: ReactNode;
}

export function Modal({ title, onCancel, children, footer }: ModalProps) {
  const titleId = useId();
  useEffect(() => {
    if (!onCancel) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onCancel]);
  return createPortal(
    <div className="velmar-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onCancel?.()}>
      <div className="velmar-modal" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId} className="velmar-modal-title">
          {title}
        </h2>
        <div className="velmar-modal-body">{children}</div>
        {footer && <div className="velmar-modal-footer">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}

/** A button that shows a spinner in place of its label while `busy`. */
export function BusyButton({ busy, label, ...rest }: { busy: boolean; label: string } & ComponentProps<'button'>) {
  return (
    <button type="button" {...rest} disabled={busy || rest.disabled} aria-busy={busy}>
      {busy ? <span className="velmar-spinner" aria-label={label} /> : label}
    </button>
  );
}
