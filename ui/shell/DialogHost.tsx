import { lazy, Suspense } from 'react';
import { useWindow } from '../state/windowStore';

const DialogSwitch = lazy(() => import('./DialogSwitch'));

/** Shows the open dialog; features register their dialogs in DialogSwitch as they arrive. */
export function DialogHost({ thesisOpen }: { thesisOpen: boolean }) {
  const open = useWindow((s) => s.dialog !== null);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <DialogSwitch thesisOpen={thesisOpen} />
    </Suspense>
  );
}
