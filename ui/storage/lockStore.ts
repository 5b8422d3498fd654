// The pending password request: unlocking a protected file, confirming the password before a
// sensitive action, or one of the protection dialogs. One request at a time.

import { create } from 'zustand';
import type { SecretMode } from './envelope';

export interface UnlockAnswer {
  secret: string;
  mode: SecretMode;
}

export type ProtectionKind = 'enable' | 'change' | 'recovery' | 'remove';

/** A pending request; `seq` tells a new request from the one before it. */
export type LockRequest = { seq: number } & (
  | {
      kind: 'unlock';
      envelope: string;
      error: string | null;
      /** The kind of secret asked first: that of the previous attempt. */
      mode: SecretMode;
      resolve: (answer: UnlockAnswer | null) => void;
      /** The answer being tried: the dialog stays open, busy, until endUnlock. */
      trying?: UnlockAnswer;
    }
  | { kind: 'confirm'; reason: string; resolve: (ok: boolean) => void }
  | { kind: 'protection'; protection: ProtectionKind }
);

let seq = 0;

export interface LockState {
  req: LockRequest | null;
}

export const lockStore = create<LockState>()(() => ({ req: null }));

/** The pending lock request, for the dialogs that show it. */
export function useLock(): LockRequest | null {
  return lockStore((state) => state.req);
}

/** Answers a pending request as cancelled, so no caller waits forever. */
function cancelPending(): void {
  const req = lockStore.getState().req;
  if (!req) return;
  lockStore.setState({ req: null });
  if (req.kind === 'unlock') req.resolve(null);
  else if (req.kind === 'confirm') req.resolve(false);
}

/**
 * Asks for the password or recovery code of an envelope; `error` is the message of the
 * previous attempt, made with a secret of kind `mode`. Resolves with the answer, or null when cancelled.
 */
export function askUnlock(envelope: string, error: string | null = null, mode: SecretMode = 'password'): Promise<UnlockAnswer | null> {
  cancelPending();
  return new Promise((resolve) => {
    lockStore.setState({ req: { seq: ++seq, kind: 'unlock', envelope, error, mode, resolve } });
  });
}

/** Asks to confirm a sensitive action (with the password when the thesis is protected). */
export function askConfirmPassword(reason: string): Promise<boolean> {
  cancelPending();
  return new Promise((resolve) => {
    lockStore.setState({ req: { seq: ++seq, kind: 'confirm', reason, resolve } });
  });
}

export function openProtection(protection: ProtectionKind): void {
  cancelPending();
  lockStore.setState({ req: { seq: ++seq, kind: 'protection', protection } });
}

/** Closes whatever lock dialog is open; a waiting question is answered as cancelled. */
export function closeLock(): void {
  cancelPending();
}

/**
 * Answers the pending unlock request. Cancelling closes the dialog; an answer keeps it open
 * and busy while the key is derived, until the caller ends it with endUnlock.
 */
export function answerUnlock(answer: UnlockAnswer | null): void {
  const req = lockStore.getState().req;
  if (req?.kind !== 'unlock') return;
  if (answer === null || req.trying) {
    lockStore.setState({ req: null });
    req.resolve(null);
    return;
  }
  lockStore.setState({ req: { ...req, trying: answer } });
  req.resolve(answer);
}

/**
 * Ends the attempt with this answer and closes its dialog. Answers false when the user
 * cancelled meanwhile (or another request took its place): the result is then to be dropped.
 */
export function endUnlock(answer: UnlockAnswer): boolean {
  const req = lockStore.getState().req;
  if (req?.kind !== 'unlock' || req.trying !== answer) return false;
  lockStore.setState({ req: null });
  return true;
}

/** Answers the pending confirmation and closes the dialog. */
export function answerConfirm(ok: boolean): void {
  const req = lockStore.getState().req;
  if (req?.kind !== 'confirm') return;
  lockStore.setState({ req: null });
  req.resolve(ok);
}
