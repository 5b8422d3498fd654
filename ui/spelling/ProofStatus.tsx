// The checker's status line (top of the assistant panel) and the badge of the toolbar button
// "Assistente".

import { Settings as SettingsIcon, Sparkles } from 'lucide-react';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { t } from '../text/i18n';
import { useSettings } from '../storage/settingsStore';
import { dictionaryRecords, hasHunspellDictionary } from './dictionaries/library';
import { resolveProofMode } from './checker';
import { languageName } from './languagename';
import { useProofStore } from './proofstore';
import { proofStatus } from './status';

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

export function ProofStatus({ language, onOpenSettings }: ProofStatusProps) {
  const storeLanguage = useEditorLanguage();
  const lang = language ?? storeLanguage;
  const spellcheck = useSettings((s) => s.settings.spellcheck);
  const customDicts = useSettings((s) => s.settings.customDicts);
  const busy = useProofStore((s) => s.proofBusy);
  const error = useProofStore((s) => s.proofError);
  const count = useProofStore((s) => s.proofCount);
  const records = dictionaryRecords({ customDicts });
  const status = proofStatus({
    spellcheck,
    mode: resolveProofMode(spellcheck, lang, records),
    busy,
    error,
    count,
    hasHunspell: hasHunspellDictionary(lang, records),
    languageName: languageName(lang),
  });
  return (
    <div className="proof-status" role="status">
      <span>{t(status.text, status.values)}</span>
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
    </button>
  );
}

/** The place the assistant panel gives the checker until the panel's other sections arrive. */
export function AssistantStatusPanel() {
  return <ProofStatus onOpenSettings={() => useWindow.getState().openDialog('settings', { tab: 'scrittura' })} />;
}
