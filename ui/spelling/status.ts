// The one-line state of the checker shown at the top of the assistant panel.

import { markText } from '../text/i18n';
import type { Settings } from '../storage/settingsStore';
import type { ProofMode } from './checker';

export const STATUS_TEXTS = {
  busy: markText('Controllo in corso…'),
  unreachable: markText('Correttore non raggiungibile: riprova più tardi.'),
  found: markText(
    '{n} segnalazione nel capitolo: clic sulla parola sottolineata|{n} segnalazioni nel capitolo: clic sulle parole sottolineate',
  ),
  clean: markText('Nessun errore trovato'),
  noDictionary: markText('Nessun dizionario personalizzato per {lang}: aggiungilo nelle impostazioni.'),
  unsupported: markText('LanguageTool non supporta {lang}: puoi aggiungere un dizionario personalizzato nelle impostazioni.'),
  native: markText('Correttore del sistema attivo'),
  off: markText('Correttore spento'),
} as const;

export interface StatusInput {
  readonly spellcheck: Settings['spellcheck'];
  /** The resolved mode for the editor language. */
  readonly mode: ProofMode | null;
  readonly busy: boolean;
  readonly error: string | null;
  readonly count: number;
  /** The language has an enabled Hunspell dictionary. */
  readonly hasHunspell: boolean;
  /** Name of the editor language, for `{lang}`. */
  readonly languageName: string;
}

/** The status text key and its values (texts are translated where they are shown). */
export function proofStatus(input: StatusInput): { text: string; values: Record<string, string | number> } {
  const values = { n: input.count, lang: input.languageName };
  const text = statusText(input);
  return { text, values };
}

function statusText(input: StatusInput): string {
  if (input.spellcheck === 'native') return STATUS_TEXTS.native;
  if (input.spellcheck === 'off') return STATUS_TEXTS.off;
  if (input.mode === null) return input.spellcheck === 'dictionaries' ? STATUS_TEXTS.noDictionary : STATUS_TEXTS.unsupported;
  if (input.busy) return STATUS_TEXTS.busy;
  if (input.error !== null) {
    return input.mode === 'languagetool' && input.hasHunspell ? input.error : STATUS_TEXTS.unreachable;
  }
  return input.count > 0 ? STATUS_TEXTS.found : STATUS_TEXTS.clean;
}
