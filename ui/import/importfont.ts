// The font chosen on the welcome screen, for a thesis that an import creates.

let chosenFont = 'times';

export function setImportFont(font: string): void {
  chosenFont = font || 'times';
}

export function importFont(): string {
  return chosenFont;
}
