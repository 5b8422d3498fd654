// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { newThesis } from '../../model/thesis';
import type { Thesis } from '../../model/types';
import { StatsDialog } from './StatsDialog';

const NOW = new Date(2025, 5, 20, 18);

function thesisIn(primary: string, secondary: string[] = [], text = 'Il gatto dorme. Il cane corre sul prato.'): Thesis {
  const thesis = newThesis({ languages: { primary, secondary }, wordGoal: 30000 }, new Date(2025, 0, 5));
  thesis.chapters = [
    { id: 'c1', title: 'Uno', content: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] } },
  ];
  return thesis;
}

const kpi = (label: string) => screen.getByText(label, { exact: true }).closest('.stats-kpi') as HTMLElement;

afterEach(cleanup);

describe('the statistics dialog', () => {
  it('shows the Gulpease index for Italian and not for English, without tabs for one language', () => {
    render(<StatsDialog thesis={thesisIn('it')} now={NOW} onClose={() => {}} />);
    expect(within(kpi('Indice Gulpease')).getByText('molto facile')).toBeTruthy();
    expect(screen.queryByRole('tab')).toBeNull();
    expect(screen.getByText('Ancora nessuna attività registrata: le statistiche si riempiono mentre scrivi.')).toBeTruthy();
    cleanup();
    render(<StatsDialog thesis={thesisIn('en', [], 'The cat sleeps. The dog runs on the lawn.')} now={NOW} onClose={() => {}} />);
    expect(screen.queryByText('Indice Gulpease')).toBeNull();
    expect(within(kpi('Parole')).getByText('10')).toBeTruthy();
  });

  it('tells the figures of the history in sentences', () => {
    const thesis = thesisIn('it');
    // 2025-06-16 is a Monday.
    thesis.stats.buckets = {
      '2025-06-16T09': { s: 1800, a: 300, r: 20 },
      '2025-06-16T10': { s: 1800, a: 200, r: 0 },
      '2025-06-17T21': { s: 600, a: 50, r: 5 },
    };
    render(<StatsDialog thesis={thesis} now={NOW} onClose={() => {}} />);
    const sentences = [...document.querySelectorAll('.stats-insights li')].map((li) => li.textContent);
    expect(sentences).toEqual([
      'Scrivi di più il lunedì, soprattutto tra le 09:00 e le 11:00.',
      'Il tuo ritmo medio è di 471 parole per ora di scrittura effettiva.',
      'Il giorno più produttivo è stato il 16 giugno 2025, con 500 parole scritte.',
      'La serie più lunga di giorni consecutivi di scrittura è di 2 giorni; quella in corso è di 0.',
    ]);
    expect(within(kpi('Tempo di scrittura effettivo')).getByText('1 h 10 min')).toBeTruthy();
    expect(within(kpi('Parole scritte / tolte')).getByText('550 / 25')).toBeTruthy();
  });

  it('switches to a translation and to the comparison of all languages', () => {
    render(<StatsDialog thesis={thesisIn('it', ['en', 'de'])} now={NOW} onClose={() => {}} />);
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Italiano', 'English', 'Deutsch', 'Tutte le lingue']);
    fireEvent.click(screen.getByRole('tab', { name: 'English' }));
    expect(within(kpi('Tradotto')).getByText('0%')).toBeTruthy();
    expect(screen.queryByText('Indice Gulpease')).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Tutte le lingue' }));
    expect(document.querySelectorAll('.stats-table tbody tr')).toHaveLength(3);
  });
});
