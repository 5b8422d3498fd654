// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { newThesis } from '../model/thesis';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { createEnvelope, generateRecoveryCode } from './envelope';
import { askConfirmPassword, askUnlock, endUnlock, lockStore, openProtection, type UnlockAnswer } from './lockStore';
import { recoveryCodeFile } from './ProtectionDialog';
import { StorageDialogs } from './StorageDialogs';

beforeEach(() => {
  useThesis.setState(initialThesisState);
  lockStore.setState({ req: null });
});
afterEach(cleanup);

const envelopeText = async (hint?: string) =>
  JSON.stringify((await createEnvelope('{}', 'password1', generateRecoveryCode(), hint)).envelope);

describe('unlock dialog', () => {
  it('shows the reminder only in password mode and answers a trimmed recovery code', async () => {
    const text = await envelopeText('la solita');
    render(<StorageDialogs />);
    let answer!: Promise<unknown>;
    act(() => {
      answer = askUnlock(text, 'Password non corretta.');
    });
    expect(screen.getByText('Promemoria: la solita')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Password non corretta.');
    const open = screen.getByRole('button', { name: 'Apri' }) as HTMLButtonElement;
    expect(open.disabled).toBe(true);
    fireEvent.click(screen.getByText('Ho dimenticato la password → usa il codice di recupero'));
    expect(screen.queryByText('Promemoria: la solita')).toBeNull();
    fireEvent.change(screen.getByPlaceholderText('XXXXX-XXXXX-…'), { target: { value: '  abcde  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apri' }));
    const answered = (await answer) as UnlockAnswer;
    expect(answered).toEqual({ secret: 'abcde', mode: 'recovery' });
    // The dialog stays open and busy while the key is derived, and closes when the attempt ends.
    expect(screen.getByRole('status').textContent).toBe('Verifica in corso…');
    expect((screen.getByPlaceholderText('XXXXX-XXXXX-…') as HTMLInputElement).readOnly).toBe(true);
    act(() => {
      expect(endUnlock(answered)).toBe(true);
    });
    expect(screen.queryByText('Tesi protetta')).toBeNull();
  });

  it('asked again after a wrong recovery code, starts with the recovery code field', async () => {
    const text = await envelopeText('la solita');
    render(<StorageDialogs />);
    act(() => {
      void askUnlock(text, 'Codice di recupero non corretto.', 'recovery');
    });
    expect(screen.getByPlaceholderText('XXXXX-XXXXX-…')).toBeTruthy();
    expect(screen.queryByLabelText('Password della tesi')).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe('Codice di recupero non corretto.');
  });

  it('cancelling while the key is derived closes the dialog and drops the attempt', async () => {
    const text = await envelopeText();
    render(<StorageDialogs />);
    let answer!: Promise<UnlockAnswer | null>;
    act(() => {
      answer = askUnlock(text);
    });
    fireEvent.change(screen.getByLabelText('Password della tesi'), { target: { value: 'password1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apri' }));
    const answered = (await answer)!;
    expect(screen.getByRole('button', { name: 'Apri' }).getAttribute('aria-busy')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Annulla' }));
    expect(screen.queryByText('Tesi protetta')).toBeNull();
    expect(endUnlock(answered)).toBe(false);
  });

  it('passes a password exactly as typed; cancelling answers nothing', async () => {
    const text = await envelopeText();
    render(<StorageDialogs />);
    let answer!: Promise<unknown>;
    act(() => {
      answer = askUnlock(text);
    });
    expect(screen.queryByText(/Promemoria/)).toBeNull();
    fireEvent.change(screen.getByLabelText('Password della tesi'), { target: { value: ' con spazi ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apri' }));
    expect(await answer).toEqual({ secret: ' con spazi ', mode: 'password' });
    act(() => {
      answer = askUnlock(text);
    });
    fireEvent.click(screen.getByRole('button', { name: 'Annulla' }));
    expect(await answer).toBeNull();
  });
});

describe('confirmation dialog', () => {
  it('confirms an unprotected thesis at once and checks the password of a protected one', async () => {
    useThesis.getState().load(newThesis(), null);
    render(<StorageDialogs />);
    let answer!: Promise<boolean>;
    act(() => {
      answer = askConfirmPassword('Vuoi davvero?');
    });
    expect(screen.queryByLabelText('Password della tesi')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Conferma' }));
    expect(await answer).toBe(true);

    const { state } = await createEnvelope('{}', 'password1', generateRecoveryCode());
    act(() => useThesis.getState().setCrypto(state));
    act(() => {
      answer = askConfirmPassword('Vuoi davvero?');
    });
    fireEvent.change(screen.getByLabelText('Password della tesi'), { target: { value: 'sbagliata' } });
    fireEvent.click(screen.getByRole('button', { name: 'Conferma' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Password non corretta.');
    fireEvent.change(screen.getByLabelText('Password della tesi'), { target: { value: 'password1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Conferma' }));
    expect(await answer).toBe(true);
  });
});

describe('protection dialog', () => {
  it('enables the confirm button only with 8 matching characters and the check box', () => {
    useThesis.getState().load(newThesis(), null);
    render(<StorageDialogs />);
    act(() => openProtection('enable'));
    const confirm = () => screen.getByRole('button', { name: 'Proteggi la tesi' }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'corta' } });
    expect(screen.getByText('Almeno 8 caratteri.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'lunga abbastanza' } });
    fireEvent.change(screen.getByLabelText('Ripeti la password'), { target: { value: 'diversa' } });
    expect(screen.getByText('Le password non coincidono.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Ripeti la password'), { target: { value: 'lunga abbastanza' } });
    expect(confirm().disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox'));
    expect(confirm().disabled).toBe(false);
  });

  it('names the recovery-code file after the title', () => {
    expect(recoveryCodeFile('', 'AAAAA').name).toBe('Velmar - tesi - codice di recupero.txt');
    const file = recoveryCodeFile('A/B', 'AAAAA-BB');
    expect(file.name).toBe('Velmar - A-B - codice di recupero.txt');
    expect(file.text.split('\n\n')).toEqual([
      'Velmar — codice di recupero della tesi',
      'A/B',
      'AAAAA-BB',
      'Conservalo: apre la tesi se dimentichi la password. Senza password né codice, la tesi non è recuperabile da nessuno.\n',
    ]);
  });
});
