import { DndContext, KeyboardSensor, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { ArrowDown, ArrowUp, GripVertical, Hash, Trash2 } from 'lucide-react';
import { chapterSize } from '../model/content';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import type { Chapter } from '../model/types';
import { confirmAction } from './confirm';
import { dateLocale, t } from '../text/i18n';

interface RowProps {
  chapter: Chapter;
  index: number;
  count: number;
  number: string | undefined;
  selected: boolean;
  fontSize: number;
  lineHeight: number;
  measured: { pages: number; words: number } | undefined;
}

/** Measured pages when the preview measured this chapter at its current word count, else the estimate. */
export function chapterPagesLabel(size: { pages: number; words: number }, measured: { pages: number; words: number } | undefined): string {
  return measured && measured.words === size.words ? String(measured.pages) : `~${size.pages}`;
}

function ChapterRow({ chapter, index, count, number, selected, fontSize, lineHeight, measured }: RowProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: chapter.id });
  const { selectChapter, moveChapter, updateChapter, removeChapter } = useThesis.getState();
  const size = chapterSize(chapter, fontSize, lineHeight);
  const measuredNow = measured !== undefined && measured.words === size.words;
  const numbered = chapter.numbered !== false;
  const title = chapter.title?.trim() || t('Senza titolo');
  const remove = async () => {
    const ok = await confirmAction(t('Eliminare il capitolo «{title}»? L’operazione non si può annullare.', { title }));
    if (ok) removeChapter(chapter.id);
  };
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      className={`chapter-row${selected ? ' is-selected' : ''}${isDragging ? ' is-dragging' : ''}`}
    >
      <button type="button" className="chapter-grip icon-button" aria-label={t('Trascina per spostare')} {...attributes} {...listeners}>
        <GripVertical size={14} />
      </button>
      <button type="button" className="chapter-main" onClick={() => selectChapter(chapter.id)} aria-current={selected ? 'true' : undefined}>
        <span className="chapter-number" title={numbered ? `${t('Capitolo')} ${number ?? ''}` : t('Non numerato')}>
          {numbered ? number : '–'}
        </span>
        <span className="chapter-title">{title}</span>
        <span
          className="chapter-size"
          title={
            measuredNow ? t('Pagine misurate nell’anteprima di stampa') : t('Pagine stimate: il numero esatto compare dopo l’anteprima PDF')
          }
        >
          {chapterPagesLabel(size, measured)} {t('pag.|pagg.', { n: measuredNow ? measured.pages : size.pages })} ·{' '}
          {size.words.toLocaleString(dateLocale())} {t('parola|parole', { n: size.words })}
        </span>
      </button>
      <span className="chapter-tools">
        <button
          type="button"
          className="icon-button"
          disabled={index === 0}
          onClick={() => moveChapter(index, index - 1)}
          aria-label={t('Sposta su')}
          title={t('Sposta su')}
        >
          <ArrowUp size={14} />
        </button>
        <button
          type="button"
          className="icon-button"
          disabled={index === count - 1}
          onClick={() => moveChapter(index, index + 1)}
          aria-label={t('Sposta giù')}
          title={t('Sposta giù')}
        >
          <ArrowDown size={14} />
        </button>
        <button
          type="button"
          className={`icon-button${numbered ? ' is-on' : ''}`}
          aria-pressed={numbered}
          onClick={() => updateChapter(chapter.id, { numbered: !numbered })}
          aria-label={numbered ? t('Numerato: clic per escluderlo dalla numerazione') : t('Non numerato: clic per numerarlo')}
          title={numbered ? t('Numerato: clic per escluderlo dalla numerazione') : t('Non numerato: clic per numerarlo')}
        >
          <Hash size={14} />
        </button>
        <button
          type="button"
          className="icon-button"
          disabled={count <= 1}
          onClick={() => void remove()}
          aria-label={t('Elimina capitolo')}
          title={t('Elimina capitolo')}
        >
          <Trash2 size={14} />
        </button>
      </span>
    </li>
  );
}

export function ChapterList() {
  const chapters = useThesis((s) => s.project?.chapters ?? []);
  const numbers = useThesis((s) => s.outline.chapterNumber);
  const current = useThesis((s) => s.currentChapterId);
  const measuredPages = useWindow((s) => s.measuredPages);
  const fontSize = useThesis((s) => s.project?.meta.fontSize ?? 12);
  const lineHeight = useThesis((s) => s.project?.meta.lineHeight ?? 1.5);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = chapters.findIndex((c) => c.id === active.id);
    const to = chapters.findIndex((c) => c.id === over.id);
    if (from >= 0 && to >= 0) useThesis.getState().moveChapter(from, to);
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={chapters.map((c) => c.id)} strategy={verticalListSortingStrategy}>
        <ol className="chapter-list">
          {chapters.map((chapter, index) => (
            <ChapterRow
              key={chapter.id}
              chapter={chapter}
              index={index}
              count={chapters.length}
              number={numbers[chapter.id]}
              selected={chapter.id === current}
              fontSize={fontSize}
              lineHeight={lineHeight}
              measured={measuredPages[chapter.id]}
            />
          ))}
        </ol>
      </SortableContext>
    </DndContext>
  );
}
