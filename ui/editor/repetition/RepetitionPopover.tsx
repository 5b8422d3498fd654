// The popover of a highlighted repetition: how often the word occurs, alternatives to put in
// its place, "Non evidenziare più" and "Aggiorna". Mounted once in the main window; where the
// alternatives come from is given by the caller.

import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useWindow } from '../../state/windowStore';
import { t } from '../../text/i18n';
import { cleanAlternatives, matchCapital } from './alternatives';
import { repetitionRange } from './repetition';
import { closeRepeatPopover, ignoreRepetition, rememberReplacement, useRepetitionStore, type RepeatPopover } from './store';

/** An AI service's look-ups, when one is connected. */
export interface RepetitionAi {
  synonyms(word: string, language: string): Promise<string[]>;
  /** Rewrites of a sentence (given as its own paragraph). */
  rewrites(sentence: string, language: string): Promise<string[]>;
}

export interface RepetitionLookups {
  /** Synonyms of the user's thesauri (and of the online dictionary, when there is one). */
  synonyms(word: string, language: string): Promise<string[]>;
  /** The connected AI service, or null. */
  ai(): RepetitionAi | null;
}

/** With fewer dictionary alternatives than this, the AI is asked as well. */
const ENOUGH_FROM_DICTIONARIES = 5;

type Found = { state: 'loading' } | { state: 'done'; alternatives: string[]; aiUsed: boolean };

/** The alternatives for a highlight, by the rules of the popover. */
export async function findAlternatives(
  popover: Pick<RepeatPopover, 'kind' | 'key' | 'surface' | 'language'>,
  lookups: RepetitionLookups,
  used: ReadonlySet<string>,
) {
  const ai = lookups.ai();
  if (popover.kind === 'phrase') {
    if (!ai) return { alternatives: [], aiUsed: false };
    return { alternatives: cleanAlternatives(await ai.rewrites(popover.surface, popover.language), popover.key, used), aiUsed: true };
  }
  const fromDictionaries = await lookups.synonyms(popover.surface, popover.language).catch(() => []);
  let alternatives = cleanAlternatives(fromDictionaries, popover.key, used);
  if (alternatives.length >= ENOUGH_FROM_DICTIONARIES || !ai) return { alternatives, aiUsed: false };
  const fromAi = await ai.synonyms(popover.surface, popover.language).catch(() => []);
  alternatives = cleanAlternatives([...alternatives, ...fromAi], popover.key, used);
  return { alternatives, aiUsed: true };
}

/** Puts a chosen alternative in place of the highlight, wherever it has moved since the popover opened. */
export function applyAlternative(popover: RepeatPopover, alternative: string): boolean {
  const { view } = popover;
  if (view.isDestroyed) return false;
  const range = repetitionRange(view.state, popover, popover.from);
  if (!range) return false;
  const original = view.state.doc.textBetween(range.from, range.to);
  view.dispatch(view.state.tr.insertText(matchCapital(alternative, original), range.from, range.to).scrollIntoView());
  rememberReplacement(popover.key, alternative);
  view.focus();
  return true;
}

function openWritingSettings(): void {
  useWindow.getState().openDialog('settings', { tab: 'scrittura' });
}

export interface RepetitionPopoverProps {
  lookups: RepetitionLookups;
  /** Where the link of the empty result leads; the settings tab of the checker by default. */
  onOpenSettings?: () => void;
}

export function RepetitionPopover({ lookups, onOpenSettings = openWritingSettings }: RepetitionPopoverProps) {
  const popover = useRepetitionStore((s) => s.repeatPopover);
  const box = useRef<HTMLDivElement>(null);
  const [found, setFound] = useState<Found>({ state: 'loading' });
  const [round, setRound] = useState(0);

  useEffect(() => {
    if (!popover) return;
    const press = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Node && box.current?.contains(target)) return;
      if (target instanceof Element && target.closest('.repeat')) return;
      closeRepeatPopover();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRepeatPopover();
    };
    document.addEventListener('mousedown', press, true);
    document.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', press, true);
      document.removeEventListener('keydown', key);
    };
  }, [popover]);

  useEffect(() => {
    if (!popover) return;
    let current = true;
    setFound({ state: 'loading' });
    const used = useRepetitionStore.getState().repeatUsed.get(popover.key) ?? new Set<string>();
    findAlternatives(popover, lookups, used)
      .catch(() => ({ alternatives: [], aiUsed: false }))
      .then((result) => {
        if (current) setFound({ state: 'done', ...result });
      });
    return () => {
      current = false;
    };
  }, [popover, lookups, round]);

  const choose = useCallback(
    (value: string) => {
      if (popover) applyAlternative(popover, value);
      closeRepeatPopover();
    },
    [popover],
  );

  if (!popover) return null;
  const ai = lookups.ai();
  const isWord = popover.kind === 'word';
  const message = isWord
    ? t('«{word}» ripetuta {n} volte', { word: popover.surface, n: popover.count })
    : t('Frase ripetuta o molto simile');

  let body;
  if (found.state === 'loading') body = <p className="repeat-loading">{t('Cerco alternative…')}</p>;
  else if (found.alternatives.length > 0) {
    body = (
      <div className="proof-replacements">
        {found.alternatives.map((value) => (
          <button type="button" key={value} className="primary" onClick={() => choose(value)}>
            {value}
          </button>
        ))}
      </div>
    );
  } else if (!isWord && !ai) body = <p className="repeat-none">{t('Per riformulare le frasi serve un servizio di IA.')}</p>;
  else if (ai) body = <p className="repeat-none">{t('Nessuna alternativa trovata.')}</p>;
  else {
    body = (
      <p className="repeat-none">
        {t('Nessun sinonimo nei dizionari. Collega un servizio di IA o aggiungi un thesaurus per averne di più.')}{' '}
        <button
          type="button"
          className="link"
          onClick={() => {
            closeRepeatPopover();
            onOpenSettings();
          }}
        >
          {t('Apri le impostazioni')}
        </button>
      </p>
    );
  }

  return createPortal(
    <div
      ref={box}
      className="repeat-pop proof-pop is-repeat"
      style={{ left: popover.x, top: popover.y }}
      role="dialog"
      aria-label={t('Ripetizione')}
    >
      <div className="proof-kind">{t('Ripetizione')}</div>
      <p className="proof-message">{message}</p>
      {body}
      <div className="proof-actions">
        {isWord && ai && <span className="repeat-ai">{t('anche con l’IA')}</span>}
        <button
          type="button"
          onClick={() => {
            ignoreRepetition(popover.language, popover.key);
            closeRepeatPopover();
          }}
        >
          {t('Non evidenziare più')}
        </button>
        <button type="button" onClick={() => setRound((n) => n + 1)}>
          {t('Aggiorna')}
        </button>
      </div>
    </div>,
    document.body,
  );
}
