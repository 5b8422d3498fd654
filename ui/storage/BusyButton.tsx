import type { ComponentProps } from 'react';

/** A button that shows a spinner in place of its label while `busy`. */
export function BusyButton({ busy, label, ...rest }: { busy: boolean; label: string } & ComponentProps<'button'>) {
  return (
    <button type="button" {...rest} disabled={busy || rest.disabled} aria-busy={busy}>
      {busy ? <span className="velmar-spinner" aria-label={label} /> : label}
    </button>
  );
}
