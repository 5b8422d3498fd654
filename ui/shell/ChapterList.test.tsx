// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { chapterSize } from '../model/content';
import { newThesis } from '../model/thesis';
import { initialThesisState, useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { ChapterList } from './ChapterList';

afterEach(() => {
  cleanup();
  useThesis.setState(initialThesisState);
  useWindow.setState({ measuredPages: {} });
});

describe('the chapter list', () => {
  it.each([
    ['measured at the current word count', 0, '12', 'Pagine misurate nell’anteprima di stampa'],
    ['measured before the text changed', 5, '~1', 'Pagine stimate: il numero esatto compare dopo l’anteprima PDF'],
  ])('says where the pages of a chapter %s come from', (_name, wordsSince, pages, tooltip) => {
    useThesis.getState().load(newThesis(), null);
    const chapter = useThesis.getState().project!.chapters[0];
    const { words } = chapterSize(chapter, 12, 1.5);
    useWindow.setState({ measuredPages: { [chapter.id]: { pages: 12, words: words + wordsSince } } });
    const view = render(<ChapterList />);
    const size = view.container.querySelector('.chapter-row .chapter-size')!;
    expect(size.textContent?.startsWith(`${pages} pag`)).toBe(true);
    expect(size.getAttribute('title')).toBe(tooltip);
  });
});
