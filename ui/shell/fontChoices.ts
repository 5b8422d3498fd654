// The thesis fonts offered on the welcome screen and used on the page.
// FIXME: Read these from the export font catalogue once it lands, so there is one list.

export interface FontChoice {
  id: string;
  label: string;
  stack: string;
  stored: boolean;
}

export const fontChoices: readonly FontChoice[] = [
  { id: 'times', label: 'Times New Roman', stack: "'Times New Roman', Times, 'Liberation Serif', serif", stored: false },
  { id: 'garamond', label: 'EB Garamond', stack: "'EB Garamond Variable', 'EB Garamond', Garamond, serif", stored: true },
  { id: 'lora', label: 'Lora', stack: "'Lora Variable', 'Lora', Georgia, serif", stored: true },
  { id: 'sourceserif', label: 'Source Serif 4', stack: "'Source Serif 4 Variable', 'Source Serif 4', Georgia, serif", stored: true },
  { id: 'baskerville', label: 'Libre Baskerville', stack: "'Libre Baskerville', Baskerville, serif", stored: true },
  { id: 'georgia', label: 'Georgia', stack: 'Georgia, serif', stored: false },
  { id: 'palatino', label: 'Palatino', stack: "'Palatino Linotype', Palatino, 'Book Antiqua', serif", stored: false },
  { id: 'inter', label: 'Inter', stack: "'Inter Variable', 'Inter', system-ui, sans-serif", stored: true },
  { id: 'arial', label: 'Arial', stack: "Arial, Helvetica, 'Liberation Sans', sans-serif", stored: false },
  { id: 'calibri', label: 'Calibri', stack: "Calibri, Carlito, 'Segoe UI', sans-serif", stored: false },
];

export function fontStack(id: string | undefined): string {
  return (fontChoices.find((f) => f.id === id) ?? fontChoices[0]).stack;
}
