// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

/** Shows the title of a thesis, failing on a broken one as a view of a damaged thesis once did. */
function TitleView({ title }: { title: unknown }) {
  if (typeof title !== 'string') throw new Error('title.trim is not a function');
  return <p>{title}</p>;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('error panel', () => {
  it('clears when another thesis is shown, and stays while the same one is', () => {
    const view = render(
      <ErrorBoundary resetKey={1}>
        <TitleView title={42} />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toContain('title.trim is not a function');
    // The same thesis re-rendered keeps the panel.
    view.rerender(
      <ErrorBoundary resetKey={1}>
        <TitleView title="Tesi buona" />
      </ErrorBoundary>,
    );
    expect(screen.queryByRole('alert')).not.toBeNull();
    view.rerender(
      <ErrorBoundary resetKey={2}>
        <TitleView title="Tesi buona" />
      </ErrorBoundary>,
    );
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Tesi buona')).not.toBeNull();
  });

  it('shows the panel again when the next thesis fails too, and retries on request', () => {
    const view = render(
      <ErrorBoundary resetKey={1}>
        <TitleView title={null} />
      </ErrorBoundary>,
    );
    view.rerender(
      <ErrorBoundary resetKey={2}>
        <TitleView title={{}} />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert')).not.toBeNull();
    view.rerender(
      <ErrorBoundary resetKey={2}>
        <TitleView title="Ora va" />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Riprova' }));
    expect(screen.getByText('Ora va')).not.toBeNull();
  });
});
