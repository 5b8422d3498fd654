// The font catalogue: every thesis font with its CSS stack and the name written to Word.
// The stored fonts ship with the web UI (fonts.css declares them); the others are system fonts,
// each led by a stored stand-in with the same advance widths (Velmar Serif for Times, Velmar
// Sans for Arial, Velmar Office Sans for Calibri, Velmar Book Serif for Palatino), so screen,
// preview and print lay out with one TrueType face that prints as a real embedded font.

export interface ThesisFont {
  id: string;
  label: string;
  stack: string;
  wordName: string;
  stored: boolean;
}

export const fontCatalogue: readonly ThesisFont[] = [
  {
    id: 'times',
    label: 'Times New Roman',
    stack: "'Velmar Serif', 'Times New Roman', Times, 'Liberation Serif', serif",
    wordName: 'Times New Roman',
    stored: false,
  },
  {
    id: 'garamond',
    label: 'EB Garamond',
    stack: "'EB Garamond', Garamond, serif",
    wordName: 'EB Garamond',
    stored: true,
  },
  { id: 'lora', label: 'Lora', stack: "'Lora', Georgia, serif", wordName: 'Lora', stored: true },
  {
    id: 'sourceserif',
    label: 'Source Serif 4',
    stack: "'Source Serif 4', Georgia, serif",
    wordName: 'Source Serif 4',
    stored: true,
  },
  {
    id: 'baskerville',
    label: 'Libre Baskerville',
    stack: "'Libre Baskerville', Baskerville, serif",
    wordName: 'Libre Baskerville',
    stored: true,
  },
  { id: 'georgia', label: 'Georgia', stack: 'Georgia, serif', wordName: 'Georgia', stored: false },
  {
    id: 'palatino',
    label: 'Palatino',
    stack: "'Velmar Book Serif', 'Palatino Linotype', Palatino, 'Book Antiqua', serif",
    wordName: 'Palatino Linotype',
    stored: false,
  },
  { id: 'inter', label: 'Inter', stack: "'Inter', system-ui, sans-serif", wordName: 'Inter', stored: true },
  {
    id: 'arial',
    label: 'Arial',
    stack: "'Velmar Sans', Arial, Helvetica, 'Liberation Sans', sans-serif",
    wordName: 'Arial',
    stored: false,
  },
  {
    id: 'calibri',
    label: 'Calibri',
    stack: "'Velmar Office Sans', Calibri, Carlito, 'Segoe UI', sans-serif",
    wordName: 'Calibri',
    stored: false,
  },
];

/** A font by id; an unknown id is Times New Roman. */
export function thesisFont(id: string | undefined | null): ThesisFont {
  return fontCatalogue.find((font) => font.id === id) ?? fontCatalogue[0];
}

/** The settings' warning for a font that depends on the reader's computer, or null. */
export function systemFontWarning(id: string): string | null {
  const font = thesisFont(id);
  if (font.stored) return null;
  return `${font.label} è un font di sistema: su computer dove non è installato viene sostituito da uno simile. I font con l’etichetta «incluso» funzionano ovunque.`;
}

/**
 * Web-font families the web-site export links by family name and weight range (the first
 * five stored fonts and Inter).
 */
export const webFontFamilies: ReadonlyArray<{ id: string; family: string; axes: string }> = [
  { id: 'garamond', family: 'EB Garamond', axes: 'ital,wght@0,400..700;1,400..700' },
  { id: 'lora', family: 'Lora', axes: 'ital,wght@0,400..700;1,400..700' },
  { id: 'sourceserif', family: 'Source Serif 4', axes: 'ital,opsz,wght@0,8..60,400..700;1,8..60,400..700' },
  { id: 'baskerville', family: 'Libre Baskerville', axes: 'ital,wght@0,400;0,700;1,400' },
  { id: 'inter', family: 'Inter', axes: 'wght@400..700' },
];
