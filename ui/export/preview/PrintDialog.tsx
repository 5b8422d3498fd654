// "Stampa": choose language and scope, then open the preview.

import { useState } from 'react';
import type { Thesis } from '../../model/types';
import { computeOutline } from '../../model/outline';
import { t } from '../../text/i18n';
import { Dialog } from '../../storage/Dialog';
import type { PreviewSelection } from './document';
import { LanguageChooser, thesisLanguages } from './LanguageChooser';

/** What the caller opens after a dialog: the preview with these props. */
export interface PreviewRequest {
  title: string;
  languages: string[];
  selection: PreviewSelection | null;
  pdfaFirst: boolean;
}

export interface PrintDialogProps {
  thesis: Thesis;
  currentChapterId: string | null;
  /** Store pending edits, then open the preview (the caller does both). */
  onPreview(request: PreviewRequest): void;
  onClose(): void;
}

type Scope = 'all' | 'current' | 'chosen';

export function PrintDialog({ thesis, currentChapterId, onPreview, onClose }: PrintDialogProps) {
  const [lang, setLang] = useState(thesisLanguages(thesis)[0]);
  const [scope, setScope] = useState<Scope>('all');
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [front, setFront] = useState(true);
  const [back, setBack] = useState(true);
  const numbers = computeOutline(thesis).chapterNumber;
  const current = currentChapterId ?? thesis.chapters[0]?.id ?? null;
  const selectedChapters =
    scope === 'current'
      ? current
        ? [current]
        : []
      : scope === 'chosen'
        ? thesis.chapters.filter((c) => chosen.has(c.id)).map((c) => c.id)
        : [];
  const disabled = scope !== 'all' && selectedChapters.length === 0;
  const open = () => {
    onPreview({
      title: t('Stampa'),
      languages: [lang],
      selection: scope === 'all' ? null : { chapters: selectedChapters, front, back },
      pdfaFirst: false,
    });
  };
  const toggle = (id: string) =>
    setChosen((old) => {
      const next = new Set(old);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  return (
    <Dialog
      title={t('Stampa')}
      onClose={onClose}
      footer={
        <button type="button" onClick={open} disabled={disabled}>
          {t('Anteprima e stampa')}
        </button>
      }
    >
      <p className="gx-hint">
        {t(
          'La stampa non è un’esportazione: non modifica la tesi e non entra nelle statistiche. Nella finestra di stampa puoi anche scegliere un intervallo di pagine.',
        )}
      </p>
      <LanguageChooser thesis={thesis} value={lang} onChange={setLang} />
      <fieldset>
        {(
          [
            ['all', 'Tutta la tesi'],
            ['current', 'Solo il capitolo aperto'],
            ['chosen', 'Capitoli a scelta'],
          ] as const
        ).map(([value, label]) => (
          <label key={value}>
            <input type="radio" name="gx-print-scope" checked={scope === value} onChange={() => setScope(value)} /> {t(label)}
          </label>
        ))}
      </fieldset>
      {scope === 'chosen' && (
        <ul className="gx-chapter-checklist">
          {thesis.chapters.map((chapter) => (
            <li key={chapter.id}>
              <label>
                <input type="checkbox" checked={chosen.has(chapter.id)} onChange={() => toggle(chapter.id)} />{' '}
                {numbers[chapter.id] ? `${numbers[chapter.id]}. ` : ''}
                {chapter.title || t('Senza titolo')}
              </label>
            </li>
          ))}
        </ul>
      )}
      {scope !== 'all' && (
        <>
          <label>
            <input type="checkbox" checked={front} onChange={(event) => setFront(event.target.checked)} />{' '}
            {t('Includi frontespizio, dedica e indice')}
          </label>
          <label>
            <input type="checkbox" checked={back} onChange={(event) => setBack(event.target.checked)} />{' '}
            {t('Includi bibliografia, collegamenti e ringraziamenti finali')}
          </label>
        </>
      )}
    </Dialog>
  );
}
