// The dialogs owned by thesis storage, mounted once by the main window (and on the
// welcome screen, so protected files can be opened there).

import { CloseRequestDialog } from './CloseRequestDialog';
import { ConfirmPasswordDialog } from './ConfirmPasswordDialog';
import { useLock } from './lockStore';
import { ProtectionDialog } from './ProtectionDialog';
import { UnlockDialog } from './UnlockDialog';

export function StorageDialogs() {
  const req = useLock();
  return (
    <>
      {req?.kind === 'unlock' && (
        <UnlockDialog key={req.seq} envelope={req.envelope} error={req.error} trying={req.trying !== undefined} firstMode={req.mode} />
      )}
      {req?.kind === 'confirm' && <ConfirmPasswordDialog key={req.seq} reason={req.reason} />}
      {req?.kind === 'protection' && <ProtectionDialog key={req.seq} kind={req.protection} />}
      <CloseRequestDialog />
    </>
  );
}
