// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { NumberField } from './fields';
import { installTranslations } from '../../text/i18n';

// A field bound to a value, as the settings dialog binds one to the thesis layout.
function Margin({ initial, onStore }: { initial: number; onStore: (v: number) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <NumberField
      label="Margine"
      value={value}
      min={1}
      max={6}
      step={0.1}
      onChange={(v) => {
        onStore(v);
        setValue(v);
      }}
    />
  );
}

function setup(initial = 2.5, locale = 'it-IT') {
  installTranslations({}, locale);
  const onStore = vi.fn();
  render(<Margin initial={initial} onStore={onStore} />);
  const input = screen.getByLabelText('Margine') as HTMLInputElement;
  return { input, onStore };
}

afterEach(() => {
  cleanup();
  installTranslations({}, 'it-IT');
});

describe('NumberField', () => {
  it.each([
    ['it-IT', '3,5', 3.5, '3,5'],
    ['it-IT', '3.5', 3.5, '3,5'],
    ['it-IT', ' 3,50 ', 3.5, '3,5'],
    ['en-GB', '3.5', 3.5, '3.5'],
    ['de-DE', '1,2', 1.2, '1,2'],
  ])('in %s stores %j as %s and then shows %j', (locale, typed, stored, shown) => {
    const { input, onStore } = setup(2.5, locale);
    fireEvent.change(input, { target: { value: typed } });
    expect(onStore).toHaveBeenLastCalledWith(stored);
    expect(input.getAttribute('aria-invalid')).toBeNull();
    fireEvent.blur(input);
    expect(input.value).toBe(shown);
  });

  it.each([
    ['35', 'Inserisci un valore da 1 a 6'],
    ['0,5', 'Inserisci un valore da 1 a 6'],
    ['abc', 'Inserisci un numero'],
    ['', 'Inserisci un numero'],
  ])('refuses %j visibly and keeps the stored value', (typed, message) => {
    const { input, onStore } = setup();
    fireEvent.change(input, { target: { value: typed } });
    expect(onStore).not.toHaveBeenCalled();
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(input.getAttribute('aria-describedby')).toBe(screen.getByRole('alert').id);
  });

  it('shows the stored value in the interface language and steps with the arrow keys within range', () => {
    const { input, onStore } = setup(5.95);
    expect(input.value).toBe('5,95');
    fireEvent.keyDown(input, { key: 'ArrowDown' });
    expect(onStore).toHaveBeenLastCalledWith(5.85);
    fireEvent.keyDown(input, { key: 'ArrowUp' });
    fireEvent.keyDown(input, { key: 'ArrowUp' });
    expect(onStore).toHaveBeenLastCalledWith(6);
    expect(input.value).toBe('6');
  });
});
