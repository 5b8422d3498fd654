import { useEffect, useRef, type ReactNode } from 'react';
import { chapterSize } from '../model/content';
import { chapterLabel } from '../model/labels';
import { useProject, selectCurrentChapter } from '../model/projectStore';
import { fillRunningHead } from '../model/runningheads';
import type { Thesis } from '../model/types';
import { readZoom } from '../storage/theme';
import { fontStack } from './fontChoices';
import { t, dateLocale } from './i18n';

export const paperWidthCm: Record<string, number> = { A4: 21, Letter: 21.59, B5: 17.6, A5: 14.8 };

/** Where the editor mounts inside the page; the shell shows a plain text area until then. */
export type ChapterEditorSlot = (props: { chapterId: string; readOnly: boolean }) => ReactNode;
let editorSlot: ChapterEditorSlot | null = null;
export function setChapterEditor(slot: ChapterEditorSlot): void {
  editorSlot = slot;
}

function startPage(thesis: Thesis, chapterId: string): number {
  let page = 1;
  for (const chapter of thesis.chapters) {
    if (chapter.id === chapterId) break;
    page += chapterSize(chapter, thesis.meta.fontSize, thesis.meta.lineHeight).pages;
  }
  return page;
}

function Band({ slots, position }: { slots: [string, string, string]; position: 'head' | 'foot' }) {
  return (
    <div className={`page-band page-band-${position}`} aria-hidden="true">
      {slots.map((text, i) => (
        <span key={i}>{text}</span>
      ))}
    </div>
  );
}

export function PageView() {
  const thesis = useProject((s) => s.project);
  const chapter = useProject(selectCurrentChapter);
  const number = useProject((s) => (chapter ? s.outline.chapterNumber[chapter.id] : undefined));
  const updateChapter = useProject((s) => s.updateChapter);
  const titleRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    titleRef.current?.blur();
  }, [chapter?.id]);
  if (!thesis || !chapter) return null;

  const { layout, meta } = thesis;
  const frozen = thesis.frozen !== null;
  const locked = Boolean(chapter.approval);
  const readOnly = frozen || locked;
  const lang = meta.languages.primary;
  const numbered = chapter.numbered !== false;
  const chapterText = numbered && number ? `${number}. ${chapter.title}` : chapter.title;
  const values = { chapter: chapterText, page: startPage(thesis, chapter.id), pages: '' };
  const fill = (template: string) => fillRunningHead(template, meta, values);
  const zoom = readZoom();

  return (
    <div className="page-scroll">
      {frozen && (
        <div className="banner banner-frozen">
          {t('Tesi congelata per la tipografia il {date}: sola lettura.', { date: new Date(thesis.frozen!.at as number).toLocaleDateString(dateLocale()) })}
          <button type="button" onClick={() => useProject.getState().openDialog('unfreeze')}>
            {t('Scongela…')}
          </button>
        </div>
      )}
      <article
        className="page"
        lang={lang}
        style={{
          width: `${paperWidthCm[layout.paper] ?? 21}cm`,
          padding: `${layout.marginTop}cm ${layout.marginOuter}cm ${layout.marginBottom}cm ${layout.marginInner}cm`,
          fontFamily: fontStack(meta.font),
          fontSize: `${meta.fontSize}pt`,
          lineHeight: meta.lineHeight,
          zoom,
          ['--band-top' as string]: `${layout.marginTop / 2.6}cm`,
          ['--band-bottom' as string]: `${layout.marginBottom / 2.6}cm`,
          ['--band-inner' as string]: `${layout.marginInner}cm`,
          ['--band-outer' as string]: `${layout.marginOuter}cm`,
        }}
      >
        {layout.hideOnChapterStart ? (
          <div className="page-band page-band-head page-band-hint">{t('Intestazione dalla seconda pagina del capitolo')}</div>
        ) : (
          <Band position="head" slots={[fill(layout.headerLeft), fill(layout.headerCenter), fill(layout.headerRight)]} />
        )}
        <header className="chapter-head">
          <p className="chapter-label">{numbered && number ? chapterLabel(number, lang) : t('Capitolo non numerato')}</p>
          <input
            ref={titleRef}
            className="chapter-title-field"
            value={chapter.title}
            placeholder={t('Titolo del capitolo')}
            readOnly={readOnly}
            onChange={(e) => updateChapter(chapter.id, { title: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                document.querySelector<HTMLElement>('.page .ProseMirror')?.focus();
              }
            }}
          />
        </header>
        <div className="chapter-body">{editorSlot ? editorSlot({ chapterId: chapter.id, readOnly }) : null}</div>
        <Band position="foot" slots={[fill(layout.footerLeft), fill(layout.footerCenter), fill(layout.footerRight)]} />
      </article>
    </div>
  );
}
