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
  unreachableNoDictionary: markText(
    'Correttore non raggiungibile e nessun dizionario installato per {lang}: aggiungine uno nelle impostazioni.',
  ),
  offline: markText('offline: dizionario di sistema'),
} as const;

export interface StatusInput {
  readonly spellcheck: Settings['spellcheck'];
  /** The resolved mode for the editor language. */
  readonly mode: ProofMode | null;
  readonly busy: boolean;
  readonly error: string | null;
  readonly count: number;
  /** The language has an enabled Hunspell dictionary, its own or the system's. */
  readonly hasHunspell: boolean;
  /** The system dictionary of the language; null when the computer has none, undefined before asking. */
  readonly systemDictionary?: string | null;
  /** The system dictionary the last check used, if any. */
  readonly usedSystemDictionary?: string | null;
  /** Name of the editor language, for `{lang}`. */
  readonly languageName: string;
}

/**
 * The status text key and its values (texts are translated where they are shown), and the
 * offline label when the last check used the system dictionary.
 */
export function proofStatus(input: StatusInput): { text: string; values: Record<string, string | number>; offline: string | null } {
  const values = { n: input.count, lang: input.languageName };
  const text = statusText(input);
  const offline = input.mode !== null && !input.busy && input.usedSystemDictionary ? STATUS_TEXTS.offline : null;
  return { text, values, offline };
}

function statusText(input: StatusInput): string {
  if (input.spellcheck === 'native') return STATUS_TEXTS.native;
  if (input.spellcheck === 'off') return STATUS_TEXTS.off;
  if (input.mode === null) return input.spellcheck === 'dictionaries' ? STATUS_TEXTS.noDictionary : STATUS_TEXTS.unsupported;
  if (input.busy) return STATUS_TEXTS.busy;
  if (input.error !== null) {
    if (input.mode === 'languagetool' && input.hasHunspell) return input.error;
    return input.systemDictionary === null && !input.hasHunspell ? STATUS_TEXTS.unreachableNoDictionary : STATUS_TEXTS.unreachable;
  }
  return input.count > 0 ? STATUS_TEXTS.found : STATUS_TEXTS.clean;
}
