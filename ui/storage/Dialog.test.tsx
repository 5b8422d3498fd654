// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Dialog } from './Dialog';

afterEach(cleanup);

describe('dialog frame', () => {
  it('is a modal dialog named by its title, closed by its button, Escape or the backdrop', () => {
    const onClose = vi.fn();
    render(
      <Dialog title="Inserisci link" onClose={onClose}>
        corpo
      </Dialog>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Inserisci link' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Chiudi' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(dialog.parentElement!);
    fireEvent.mouseDown(dialog);
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('cannot be dismissed without onClose, and Escape reaches nothing beneath it', () => {
    const beneath = vi.fn();
    document.addEventListener('keydown', beneath);
    render(<Dialog title="Salvataggio">attendi</Dialog>);
    expect(screen.queryByRole('button', { name: 'Chiudi' })).toBeNull();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(beneath).not.toHaveBeenCalled();
    document.removeEventListener('keydown', beneath);
  });

  // Protection opens over the thesis settings: Escape used to close the settings beneath.
  it('Escape closes only the dialog on top', () => {
    const closeSettings = vi.fn();
    const closeProtection = vi.fn();
    const { rerender } = render(
      <>
        <Dialog title="Impostazioni della tesi" onClose={closeSettings}>
          a
        </Dialog>
        <Dialog title="Proteggi la tesi" onClose={closeProtection}>
          b
        </Dialog>
      </>,
    );
    fireEvent.keyDown(window, { key: 'Escape' });
    expect([closeSettings.mock.calls.length, closeProtection.mock.calls.length]).toEqual([0, 1]);
    rerender(
      <Dialog title="Impostazioni della tesi" onClose={closeSettings}>
        a
      </Dialog>,
    );
    fireEvent.keyDown(window, { key: 'Escape' });
    expect([closeSettings.mock.calls.length, closeProtection.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    [
      'the first field',
      <>
        <p>testo</p>
        <input aria-label="primo" />
        <input aria-label="secondo" />
      </>,
      'primo',
    ],
    [
      'the field marked data-autofocus',
      <>
        <input aria-label="primo" />
        <input aria-label="secondo" data-autofocus />
      </>,
      'secondo',
    ],
    [
      'a field that took focus itself',
      <>
        <input aria-label="primo" />
        <input aria-label="secondo" autoFocus />
      </>,
      'secondo',
    ],
    [
      'the first enabled button, not the close button',
      <>
        <button type="button" disabled>
          Spento
        </button>
        <button type="button">Fatto</button>
      </>,
      'Fatto',
    ],
  ])('focuses %s on opening', (_name, body, expected) => {
    render(
      <Dialog title="Prova" onClose={() => {}}>
        {body}
      </Dialog>,
    );
    const focused = document.activeElement as HTMLElement;
    expect(focused.getAttribute('aria-label') ?? focused.textContent).toBe(expected);
  });
});
