import { X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { t } from '../text/i18n';
import './dialog.css';

// The one dialog frame of the program. It lives here, below the editor, the exporters, the
// features and the main window, so that all of their dialogs can use it.

export type DialogWidth = 'normal' | 'wide' | 'extraWide';

/** `form` stacks the body's fields in a column with their labels above; `plain` leaves it to the content. */
export type DialogLayout = 'form' | 'plain';

export interface DialogProps {
  title: string;
  /** Escape, the close button and a press on the backdrop; absent while the dialog must not be dismissed. */
  onClose?: () => void;
  width?: DialogWidth;
  layout?: DialogLayout;
  children: ReactNode;
  /** The dialog's buttons, under the body. */
  footer?: ReactNode;
}

const focusable = 'input:not([type=hidden]), select, textarea, button';

// Dialogs can open over one another (protection over the thesis settings): only the
// topmost answers Escape.
const openDialogs: object[] = [];

/**
 * A modal dialog over a backdrop. On opening, focus stays on a field that took it
 * (`autoFocus`), else goes to the element marked `data-autofocus`, else to the first field or
 * button that is not the close button.
 */
export function Dialog({ title, onClose, width = 'normal', layout = 'form', children, footer }: DialogProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const root = panel.current;
    if (!root || root.contains(document.activeElement)) return;
    const marked = root.querySelector<HTMLElement>('[data-autofocus]');
    const first = [...root.querySelectorAll<HTMLElement>(focusable)].find(
      (el) => !el.classList.contains('dialog-close') && !el.hasAttribute('disabled'),
    );
    (marked ?? first)?.focus();
  }, []);

  useEffect(() => {
    const token = {};
    openDialogs.push(token);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || openDialogs[openDialogs.length - 1] !== token) return;
      event.stopPropagation();
      closeRef.current?.();
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      openDialogs.splice(openDialogs.indexOf(token), 1);
    };
  }, []);

  return createPortal(
    <div className="dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose?.()}>
      <div ref={panel} className={`dialog dialog-${width}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="dialog-head">
          <h2 id={titleId}>{title}</h2>
          {onClose && (
            <button type="button" className="dialog-close icon-button" onClick={onClose} aria-label={t('Chiudi')} title={t('Chiudi')}>
              <X size={18} />
            </button>
          )}
        </header>
        <div className={layout === 'form' ? 'dialog-body dialog-form' : 'dialog-body'}>{children}</div>
        {footer && <footer className="dialog-foot">{footer}</footer>}
      </div>
    </div>,
    document.body,
  );
}
