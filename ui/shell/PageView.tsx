import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { proofreadExtensions } from '../spelling/proofread';
import { repetitionExtensions } from '../editor/repetition/repetition';
import { ProofIndicator } from '../spelling/ProofStatus';
import { ChapterEditor } from '../editor/ChapterEditor';
import { loadZoom, saveZoom } from '../editor/storing';
import { chapterSize } from '../model/content';
import { chapterLabel } from '../model/labels';
import { selectCurrentChapter, useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { fillRunningHead } from '../model/runningheads';
import type { DocNode, Thesis } from '../model/types';
import { useSettings } from '../storage/settingsStore';
import { setEditorFlush } from '../storage/thesisFiles';
import { flushActiveEditor } from '../editor/activeeditor';
import { paperColor, paperPalette } from '../export/paper';
import { storeEditorHost } from './editorHost';
import { fontStack } from './fontChoices';
import { dateLocale, t } from '../text/i18n';

export const paperWidthCm: Record<string, number> = { A4: 21, Letter: 21.59, B5: 17.6, A5: 14.8 };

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
  const thesis = useThesis((s) => s.project);
  const chapter = useThesis(selectCurrentChapter);
  const session = useThesis((s) => s.session);
  const number = useThesis((s) => (chapter ? s.outline.chapterNumber[chapter.id] : undefined));
  const focusMode = useWindow((s) => s.focusMode);
  const scrollTarget = useWindow((s) => s.scrollTarget);
  const spellcheck = useSettings((s) => s.settings.spellcheck);
  const { updateChapter } = useThesis.getState();
  const { toggleFocus, clearScrollTarget } = useWindow.getState();
  const [zoom, setZoom] = useState(loadZoom);
  const titleRef = useRef<HTMLInputElement>(null);
  // The editor reads its extensions once; the checker asks the project store for the language.
  const proofread = useMemo(() => [...proofreadExtensions(), ...repetitionExtensions()], []);

  useEffect(() => {
    setEditorFlush(flushActiveEditor);
  }, []);

  const onStore = useCallback((chapterId: string, content: DocNode) => {
    useThesis.getState().updateChapter(chapterId, { content });
  }, []);
  const onZoom = useCallback((value: number) => {
    saveZoom(value);
    setZoom(value);
  }, []);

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
  const palette = paperPalette(paperColor(layout));

  const header = (
    <>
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
              const editor = document.querySelector<HTMLElement>('.chapter-page .ProseMirror');
              editor?.focus();
            }
          }}
        />
      </header>
    </>
  );

  const banner = frozen ? (
    <div className="banner banner-frozen">
      {t('Tesi congelata per la tipografia il {date}: sola lettura.', {
        date: new Date(Number(thesis.frozen!.at)).toLocaleDateString(dateLocale()),
      })}
      <button type="button" onClick={() => useWindow.getState().openDialog('unfreeze')}>
        {t('Scongela…')}
      </button>
    </div>
  ) : null;

  return (
    <ChapterEditor
      host={storeEditorHost}
      chapterId={chapter.id}
      // Another thesis (even a copy sharing the same chapter ids) always loads afresh.
      revision={session}
      content={chapter.content}
      lang={lang}
      primaryLanguage
      frozen={frozen}
      locked={locked}
      nativeSpellcheck={spellcheck === 'native'}
      extraExtensions={proofread}
      focusMode={focusMode}
      onLeaveFocus={toggleFocus}
      zoom={zoom}
      onZoom={onZoom}
      onStore={onStore}
      scrollTarget={scrollTarget}
      onScrollTargetHandled={clearScrollTarget}
      header={header}
      footer={<Band position="foot" slots={[fill(layout.footerLeft), fill(layout.footerCenter), fill(layout.footerRight)]} />}
      banner={
        <>
          {banner}
          <ProofIndicator />
        </>
      }
      pageStyle={{
        width: `${paperWidthCm[layout.paper] ?? 21}cm`,
        maxWidth: 'none',
        minHeight: '29.7cm',
        padding: `${layout.marginTop}cm ${layout.marginOuter}cm ${layout.marginBottom}cm ${layout.marginInner}cm`,
        fontFamily: fontStack(meta.font),
        fontSize: `${meta.fontSize}pt`,
        lineHeight: meta.lineHeight,
        position: 'relative',
        background: palette.background,
        color: palette.text,
        ['--paper-muted' as string]: palette.muted,
        ['--paper-line' as string]: palette.line,
        ['--paper-link' as string]: palette.link,
        ['--band-top' as string]: `${layout.marginTop / 2.6}cm`,
        ['--band-bottom' as string]: `${layout.marginBottom / 2.6}cm`,
        ['--band-inner' as string]: `${layout.marginInner}cm`,
        ['--band-outer' as string]: `${layout.marginOuter}cm`,
      }}
    />
  );
}
