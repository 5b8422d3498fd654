// The checker's status line (top of the assistant panel) and the badge of the toolbar button
// "Assistente".

import { Settings as SettingsIcon, Sparkles, WifiOff } from 'lucide-react';
import { useEffect } from 'react';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { t } from '../text/i18n';
import { useSettings } from '../storage/settingsStore';
import { dictionaryRecords, hasHunspellDictionary } from './dictionaries/library';
import { probeSystemDictionary, useSystemDictionaries } from './dictionaries/system';
import { resolveProofMode } from './checker';
import { languageName } from './languagename';
import { useProofStore } from './proofstore';
import { STATUS_TEXTS, proofStatus } from './status';

/** The editor language: the language being viewed, else the thesis's primary language. */
export function useEditorLanguage(): string {
  return useThesis((s) => s.viewLang ?? s.project?.meta.languages.primary ?? 'it');
}

export interface ProofStatusProps {
  /** The editor language; by default the one of the project store. */
  language?: string;
  /** Shows a button that opens the settings tab "scrittura". */
  onOpenSettings?: () => void;
}

/** The checker's state for a language, from the settings, the checker and the system dictionaries. */
function useProofStatus(lang: string) {
  const spellcheck = useSettings((s) => s.settings.spellcheck);
  const customDicts = useSettings((s) => s.settings.customDicts);
  const busy = useProofStore((s) => s.proofBusy);
  const error = useProofStore((s) => s.proofError);
  const count = useProofStore((s) => s.proofCount);
  const used = useProofStore((s) => s.proofSystemDictionary);
  const systemDictionary = useSystemDictionaries((s) => s.found[lang]);
  useEffect(() => {
    if (spellcheck === 'languagetool' || spellcheck === 'dictionaries') void probeSystemDictionary(lang);
  }, [lang, spellcheck]);
  const records = dictionaryRecords({ customDicts });
  const system = typeof systemDictionary === 'string';
  const status = proofStatus({
    spellcheck,
    mode: resolveProofMode(spellcheck, lang, records, system),
    busy,
    error,
    count,
    hasHunspell: system || hasHunspellDictionary(lang, records),
    systemDictionary,
    usedSystemDictionary: used,
    languageName: languageName(lang),
  });
  return { ...status, used };
}

export function ProofStatus({ language, onOpenSettings }: ProofStatusProps) {
  const storeLanguage = useEditorLanguage();
  const status = useProofStatus(language ?? storeLanguage);
  const used = status.used;
  return (
    <div className="proof-status" role="status">
      <span>{t(status.text, status.values)}</span>
      {status.offline && (
        <span className="proof-offline" title={used ?? undefined}>
          {t(status.offline)}
        </span>
      )}
      {onOpenSettings && (
        <button
          type="button"
          className="icon-button"
          onClick={onOpenSettings}
          title={t('Correttore e assistente')}
          aria-label={t('Correttore e assistente')}
        >
          <SettingsIcon size={14} />
        </button>
      )}
    </div>
  );
}

/**
 * A line above the text, only when the student must know how the text is checked: offline
 * with the system dictionary, or not at all because nothing can check the language.
 */
export function ProofIndicator({ language }: { language?: string }) {
  const storeLanguage = useEditorLanguage();
  const status = useProofStatus(language ?? storeLanguage);
  if (status.offline) {
    return (
      <div className="proof-indicator" role="status" title={status.used ?? undefined}>
        <WifiOff size={14} aria-hidden="true" /> {t(status.offline)}
      </div>
    );
  }
  if (status.text !== STATUS_TEXTS.unreachableNoDictionary) return null;
  return (
    <div className="proof-indicator is-warning" role="status">
      <WifiOff size={14} aria-hidden="true" /> {t(status.text, status.values)}
    </div>
  );
}

export interface ProofBadgeProps {
  /** Real-time suggestion cards; when there are any, they are counted instead of the problems. */
  suggestionCount?: number;
}

/** The count shown on the "Assistente" button, or nothing when there is nothing to count. */
export function ProofBadge({ suggestionCount = 0 }: ProofBadgeProps) {
  const count = useProofStore((s) => s.proofCount);
  const n = suggestionCount > 0 ? suggestionCount : count;
  if (n <= 0) return null;
  return (
    <span className="proof-badge" title={t('{n} segnalazione del correttore|{n} segnalazioni del correttore', { n })}>
      {n}
    </span>
  );
}

export interface AssistantButtonProps extends ProofBadgeProps {
  onClick(): void;
  /** The label of the panel's shortcut ("Ctrl+⇧A"). */
  shortcut: string;
  active?: boolean;
}

/** The toolbar button "Assistente" with its badge. */
export function AssistantButton({ onClick, shortcut, active = false, suggestionCount }: AssistantButtonProps) {
  const tip = `${t('Assistente di scrittura: correttore, sinonimi, contrari, modi di dire, suggerimenti')} (${shortcut})`;
  const offline = useProofStore((s) => s.proofSystemDictionary !== null && !s.proofBusy);
  return (
    <button
      type="button"
      className={active ? 'toolbar-assistant is-active' : 'toolbar-assistant'}
      onClick={onClick}
      title={tip}
      aria-label={tip}
      aria-pressed={active}
    >
      <Sparkles size={16} aria-hidden="true" /> {t('Assistente')}
      <ProofBadge suggestionCount={suggestionCount} />
      {offline && (
        <span
          className="proof-offline-mark"
          title={t('offline: dizionario di sistema')}
          role="img"
          aria-label={t('offline: dizionario di sistema')}
        >
          <WifiOff size={12} aria-hidden="true" />
        </span>
      )}
    </button>
  );
}

/** The place the assistant panel gives the checker until the panel's other sections arrive. */
export function AssistantStatusPanel() {
  return <ProofStatus onOpenSettings={() => useWindow.getState().openDialog('settings', { tab: 'scrittura' })} />;
}
