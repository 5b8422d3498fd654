// Choices of the thesis settings, with their labels.

/** "10,5 pt" style labels with a decimal comma. */
export function decimalComma(value: number, unit = ''): string {
  return `${String(value).replace('.', ',')}${unit}`;
}

export const fontSizes = [10, 10.5, 11, 11.5, 12, 13, 14] as const;
export const lineHeights = [1, 1.15, 1.3, 1.5, 2] as const;

export const paperChoices = [
  { value: 'A4', label: 'A4 (21 × 29,7 cm)' },
  { value: 'B5', label: 'B5 (17,6 × 25 cm)' },
  { value: 'A5', label: 'A5 (14,8 × 21 cm)' },
  { value: 'Letter', label: 'Letter (USA)' },
] as const;

export const placeholderButtons = [
  { label: 'Titolo tesi', token: '{titolo}' },
  { label: 'Autore', token: '{autore}' },
  { label: 'Capitolo corrente', token: '{capitolo}' },
  { label: 'N. pagina', token: '{pagina}' },
  { label: 'Totale pagine', token: '{pagine}' },
  { label: 'Anno accademico', token: '{anno}' },
  { label: 'Università', token: '{università}' },
  { label: 'Relatore', token: '{relatore}' },
] as const;

/** A placeholder appended to a running-head field, after a space when it is not empty. */
export function appendToken(field: string, token: string): string {
  return field === '' ? token : `${field} ${token}`;
}

/** The thesis types offered, plus the current value when it is none of them. */
export function thesisTypeChoices(types: readonly string[], current: string): string[] {
  return types.includes(current) || current === '' ? [...types] : [...types, current];
}
