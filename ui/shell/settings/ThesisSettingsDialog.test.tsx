// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { newThesis } from '../../model/thesis';
import { initialThesisState, useThesis } from '../../state/thesisStore';
import { useWindow } from '../../state/windowStore';
import { ThesisSettingsDialog } from './ThesisSettingsDialog';

afterEach(() => {
  cleanup();
  useThesis.setState(initialThesisState);
});

function openOn(tab: string) {
  const thesis = newThesis();
  thesis.meta = { ...thesis.meta, title: 'La tesi', font: 'garamond' };
  thesis.layout = {
    ...thesis.layout,
    headerLeft: '{titolo}',
    headerCenter: '',
    headerRight: '{capitolo}',
    footerLeft: '',
    footerCenter: '{pagina} / {pagine}',
    footerRight: '{ignoto}',
    paperMode: 'color',
    paperColor: '#202020',
  };
  useThesis.getState().load(thesis, null);
  useWindow.setState({ dialog: 'settings', settingsTab: tab });
  return render(<ThesisSettingsDialog />).baseElement;
}

describe('the thesis settings dialog', () => {
  it('previews an odd page with the heads and feet filled, in the thesis font and paper colours', () => {
    const view = openOn('intestazioni');
    const preview = [...view.querySelectorAll('figure')].find((f) => f.textContent?.includes('Anteprima di una pagina dispari'));
    expect(preview).toBeDefined();
    const head = (key: string) => preview!.querySelector(`[data-head="${key}"]`)?.textContent;
    expect([head('headerLeft'), head('headerCenter'), head('headerRight')]).toEqual(['La tesi', '', '2. Stato dell’arte']);
    expect([head('footerLeft'), head('footerCenter'), head('footerRight')]).toEqual(['', '14 / 96', '{ignoto}']);
    const page = preview!.querySelector<HTMLElement>('.heads-preview-page')!;
    expect(page.style.background).toBe('rgb(32, 32, 32)');
    expect(page.style.fontFamily.toLowerCase()).toContain('garamond');
  });

  it('shows the dedication in the thesis font and in italics', () => {
    const view = openOn('dedica');
    const field = view.querySelector<HTMLTextAreaElement>('textarea[placeholder="A mia nonna, che mi ha insegnato a leggere."]')!;
    expect(field.style.fontStyle).toBe('italic');
    expect(field.style.fontFamily.toLowerCase()).toContain('garamond');
  });
});
