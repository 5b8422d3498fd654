import { X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { t } from '../text/i18n';

export type DialogWidth = 'normal' | 'wide' | 'extraWide';

export interface DialogProps {
  title: string;
  onClose: () => void;
  width?: DialogWidth;
  children: ReactNode;
  footer?: ReactNode;
}

const focusable = 'input:not([type=hidden]), select, textarea, button';

/**
 * A modal dialog over a backdrop. Escape or a press on the backdrop itself closes it; on
 * opening, focus goes to the element marked `data-autofocus`, else to the first field or
 * button that is not the close button.
 */
export function Dialog({ title, onClose, width = 'normal', children, footer }: DialogProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const root = panel.current;
    if (!root) return;
    const marked = root.querySelector<HTMLElement>('[data-autofocus]');
    const first = [...root.querySelectorAll<HTMLElement>(focusable)].find((el) => !el.classList.contains('dialog-close') && !el.hasAttribute('disabled'));
    (marked ?? first)?.focus();
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        closeRef.current();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  return createPortal(
    <div className="dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={panel} className={`dialog dialog-${width}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="dialog-head">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="dialog-close icon-button" onClick={onClose} aria-label={t('Chiudi')} title={t('Chiudi')}>
            <X size={18} />
          </button>
        </header>
        <div className="dialog-body">{children}</div>
        {footer && <footer className="dialog-foot">{footer}</footer>}
      </div>
    </div>,
    document.body,
  );
}
