// The thesis fonts offered on the welcome screen and in the settings: the export catalogue.
import { fontCatalogue, thesisFont, type ThesisFont } from '../export/fonts';

export type FontChoice = ThesisFont;
export const fontChoices: readonly FontChoice[] = fontCatalogue;

export function fontStack(id: string | undefined): string {
  return thesisFont(id).stack;
}
