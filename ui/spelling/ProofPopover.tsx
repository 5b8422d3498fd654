// The popover of an underlined problem: the message, the replacements and the actions
// "Aggiungi al dizionario", "Ignora" and "Assistente". Mounted once in the main window.

import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useWindow } from '../state/windowStore';
import { t } from '../text/i18n';
import { addPersonalWord } from './dictionaries/library';
import { proofRange } from './proofread';
import { closeProofPopover, ignoreProblem, useProofStore, type ProofPopover as PopoverState } from './proofstore';
import './spelling.css';

const KIND_LABELS = { spelling: 'Ortografia', grammar: 'Grammatica', style: 'Stile' } as const;

/** Opens the assistant panel (the popover's "Assistente"). */
export function openAssistantPanel(): void {
  const view = useWindow.getState();
  if (view.panel !== 'assistant') view.setPanel('assistant');
}

/**
 * Replaces the problem's text, wherever its underline has moved since the popover opened.
 * Nothing happens when the underline is gone or no longer covers the flagged text.
 */
export function applyReplacement(popover: PopoverState, replacement: string): boolean {
  const { view } = popover;
  if (view.isDestroyed) return false;
  const range = proofRange(view.state, { problem: popover.problem, word: popover.word });
  if (!range || view.state.doc.textBetween(range.from, range.to) !== popover.word) return false;
  const tr = replacement === '' ? view.state.tr.delete(range.from, range.to) : view.state.tr.insertText(replacement, range.from, range.to);
  view.dispatch(tr.scrollIntoView());
  view.focus();
  return true;
}

export interface ProofPopoverProps {
  /** What "Assistente" opens; the assistant panel by default. */
  onAssistant?: () => void;
}

export function ProofPopover({ onAssistant = openAssistantPanel }: ProofPopoverProps) {
  const popover = useProofStore((s) => s.popover);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!popover) return;
    const press = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Node && box.current?.contains(target)) return;
      if (target instanceof Element && target.closest('.proof')) return;
      closeProofPopover();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeProofPopover();
    };
    document.addEventListener('mousedown', press, true);
    document.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', press, true);
      document.removeEventListener('keydown', key);
    };
  }, [popover]);

  if (!popover) return null;
  const { problem, word } = popover;
  const replace = (value: string) => {
    applyReplacement(popover, value);
    closeProofPopover();
  };

  return createPortal(
    <div
      ref={box}
      className={`proof-pop is-${problem.kind}`}
      style={{ left: popover.x, top: popover.y }}
      role="dialog"
      aria-label={t(KIND_LABELS[problem.kind])}
    >
      <div className="proof-kind">{t(KIND_LABELS[problem.kind])}</div>
      <p className="proof-message">{problem.message}</p>
      {problem.replacements.length > 0 && (
        <div className="proof-replacements">
          {problem.replacements.map((value) => (
            <button type="button" key={value} className="primary" onClick={() => replace(value)}>
              {value === '' ? t('(elimina)') : value}
            </button>
          ))}
        </div>
      )}
      <div className="proof-actions">
        {problem.kind === 'spelling' && (
          <button
            type="button"
            onClick={() => {
              void addPersonalWord(word);
              closeProofPopover();
            }}
          >
            {t('Aggiungi al dizionario')}
          </button>
        )}
        <button
          type="button"
          onClick={() => {
            ignoreProblem(problem.ruleId, word);
            closeProofPopover();
          }}
        >
          {t('Ignora')}
        </button>
        <button
          type="button"
          onClick={() => {
            closeProofPopover();
            onAssistant();
          }}
        >
          {t('Assistente')}
        </button>
      </div>
    </div>,
    document.body,
  );
}
