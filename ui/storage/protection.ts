// Switching password protection on and off, changing the password and the recovery code.

import { useThesis } from '../state/thesisStore';
import { changePassword, createEnvelope, generateRecoveryCode, resetRecovery, type ProtectionState } from './envelope';
import { serializeThesis } from './fileformat';
import { allowPlainFile, rewriteSafetyCopy, saveThesis } from './thesisFiles';

/** A refused protection action; `message` is the Italian text shown translated. */
export class ProtectionError extends Error {
  constructor(
    readonly code: 'no-thesis' | 'not-protected' | 'not-saved',
    message: string,
  ) {
    super(message);
    this.name = 'ProtectionError';
  }
}

function currentProtection(): ProtectionState {
  const state = useThesis.getState().crypto as ProtectionState | null;
  if (!state) throw new ProtectionError('not-protected', 'La tesi non è protetta');
  return state;
}

/**
 * Protects the open thesis with a password and saves it. Answers the recovery code; when
 * the save does not happen the thesis stays unprotected and the action fails. Once saved, the
 * safety copy is sealed at once: the save marks the thesis saved, so no write-back would
 * replace the plain copy left from before.
 */
export async function enableProtection(password: string, hint?: string): Promise<string> {
  const { project } = useThesis.getState();
  if (!project) throw new ProtectionError('no-thesis', 'Nessuna tesi aperta');
  const code = generateRecoveryCode();
  const { state } = await createEnvelope(serializeThesis(project), password, code, hint);
  useThesis.getState().setCrypto(state);
  if (!(await saveThesis())) {
    useThesis.getState().setCrypto(null);
    throw new ProtectionError('not-saved', 'Salvataggio annullato: la protezione non è stata attivata.');
  }
  await rewriteSafetyCopy();
  return code;
}

/**
 * Rewraps the content key under a new password, seals the safety copy under it at once (the
 * old password must not open it) and saves. Answers whether it was saved.
 */
export async function changeThesisPassword(password: string): Promise<boolean> {
  const state = await changePassword(currentProtection(), password);
  useThesis.getState().setCrypto(state);
  await rewriteSafetyCopy();
  return saveThesis();
}

/**
 * Makes a new recovery code (the old one stops working with this save), seals the safety
 * copy under it at once and saves.
 */
export async function newRecoveryCode(): Promise<string> {
  const { code, state } = await resetRecovery(currentProtection());
  useThesis.getState().setCrypto(state);
  await rewriteSafetyCopy();
  await saveThesis();
  return code;
}

/** Removes the protection, rewrites the safety copy plain and saves the thesis as plain text. */
export async function disableProtection(): Promise<boolean> {
  useThesis.getState().setCrypto(null);
  allowPlainFile();
  await rewriteSafetyCopy();
  return saveThesis();
}
