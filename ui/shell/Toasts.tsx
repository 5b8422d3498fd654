import { CheckCircle2, CircleAlert, TriangleAlert } from 'lucide-react';
import { useEffect } from 'react';
import { useNotices } from '../state/notices';

const durationMs = { ok: 3200, warn: 3200, error: 6000 } as const;
const icons = { ok: CheckCircle2, warn: TriangleAlert, error: CircleAlert } as const;

/** One toast at a time; a new one replaces the old and restarts the timer. */
export function Toasts() {
  const toast = useNotices((s) => s.toast);
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => {
      if (useNotices.getState().toast === toast) useNotices.setState({ toast: null });
    }, durationMs[toast.kind]);
    return () => clearTimeout(timer);
  }, [toast]);
  if (!toast) return null;
  const Icon = icons[toast.kind];
  return (
    <div className={`toast toast-${toast.kind}`} role="status" key={toast.at}>
      <Icon size={18} aria-hidden="true" />
      <span>{toast.text}</span>
    </div>
  );
}
