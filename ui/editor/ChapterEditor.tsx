import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { EditorContent, useEditor } from '@tiptap/react';
import type { AnyExtension, Editor } from '@tiptap/core';
import { EditorState, Selection } from '@tiptap/pm/state';
import { Placeholder, CharacterCount } from '@tiptap/extensions';
import { contentExtensions } from './schema';
import { viewParts } from './views';
import { PasteRules } from './paste';
import { LinkEnd } from './linkend';
import { PdfPageLock } from './pdfpagelock';
import { LinkGuard } from './linkguard';
import { KeepIdsOnEnter } from './keepids';
import { StoreScheduler, withTopLevelIds, jumpToTarget } from './storing';
import { contentToDoc } from './loadcontent';
import { adoptStoredBlocks, docToJson } from './docjson';
import { holdEditorActions } from './actions';
import { releaseActiveEditor, setActiveEditor, type ActiveEditor } from './activeeditor';
import { isApplePlatform, type ViewContext } from './viewcontext';
import { Toolbar } from './Toolbar';
import './editor.css';
import { PageNotes, focusNoteBox } from './PageNotes';
import type { EditorHost } from './types';
import type { DocNode } from '../model/types';
import { errorText, t } from '../text/i18n';
import { textDirection } from '../text/languages';

export const PLACEHOLDER = 'Inizia a scrivere, oppure incolla del testo da Word, PDF o da una pagina web…';

export interface ChapterEditorProps {
  host: EditorHost;
  chapterId: string;
  /** The document shown. It is read when `chapterId`, `lang` or `revision` changes. */
  content: DocNode;
  /** Language being edited (the element's `lang`). */
  lang: string;
  /** The document is the chapter's own content (not a translated view). */
  primaryLanguage: boolean;
  frozen: boolean;
  /** The chapter is locked by an approval. */
  locked: boolean;
  /** The browser's own spell-check (setting `spellcheck` is `native`). */
  nativeSpellcheck: boolean;
  focusMode: boolean;
  /** Leaves focus mode (the floating button shown in it). */
  onLeaveFocus?(): void;
  zoom: number;
  onZoom(zoom: number): void;
  /** Receives the editor's content of a chapter to store. */
  onStore(chapterId: string, content: DocNode): void;
  /** Told at every change (the review log records that the chapter was edited). */
  onEdited?(chapterId: string): void;
  /** Target to scroll to (`data-id`), and the call that clears the request. */
  scrollTarget: string | null;
  onScrollTargetHandled(): void;
  /** Changing it reloads `content` into the editor (a translation arrived, an import). */
  revision?: string | number;
  /** Further extensions: proofreading, repetitions, reading aloud. */
  extraExtensions?: AnyExtension[];
  /** Shown in the page above the text (the chapter title field). */
  header?: ReactNode;
  /** Shown in the page below the notes (the running foot band). */
  footer?: ReactNode;
  /** Paper size, margins and font of the page. */
  pageStyle?: CSSProperties;
  /** Shown above the scrolling page (banners). */
  banner?: ReactNode;
}

/**
 * The chapter editor: toolbar, the page with the text and the chapter's notes. One editor is
 * created and reused for every chapter; edits are stored 300 ms after the last change and at
 * once on chapter switch, on unmount and before the window unloads.
 */
export function ChapterEditor(props: ChapterEditorProps) {
  const latest = useRef(props);
  latest.current = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const scheduler = useMemo(() => new StoreScheduler(), []);
  const [unreadable, setUnreadable] = useState(false);
  const readOnly = props.frozen || props.locked || unreadable;

  const context = useMemo<ViewContext>(
    () => ({
      host: props.host,
      isApple: isApplePlatform(),
      chapterId: () => latest.current.chapterId,
      focusNote: (id) => focusNoteBox(scrollRef.current, id),
      views: new Set(),
    }),
    // The view context lives as long as the editor; the host is read through it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  context.host = props.host;

  const editor = useEditor(
    {
      extensions: [
        ...contentExtensions(viewParts(context)),
        Placeholder.configure({ placeholder: t(PLACEHOLDER) }),
        CharacterCount,
        PasteRules.configure({ host: props.host }),
        LinkEnd,
        PdfPageLock,
        LinkGuard,
        KeepIdsOnEnter,
        ...(props.extraExtensions ?? []),
      ],
      editable: !readOnly,
      editorProps: { attributes: editorAttributes(props.lang, props.nativeSpellcheck) },
      onUpdate: ({ editor: current }) => {
        const chapterId = latest.current.chapterId;
        latest.current.onEdited?.(chapterId);
        scheduler.changed(() => latest.current.onStore(chapterId, docToJson(current.state.doc)));
      },
    },
    [],
  );

  // The editor's entries of the action table (footnotes, formatting, links).
  useEffect(() => holdEditorActions(), []);

  // The active editor slot and the flush function.
  useEffect(() => {
    const entry: ActiveEditor = { editor, flush: () => scheduler.flush() };
    setActiveEditor(entry);
    const beforeUnload = () => scheduler.flush();
    window.addEventListener('beforeunload', beforeUnload);
    return () => {
      window.removeEventListener('beforeunload', beforeUnload);
      scheduler.flush();
      releaseActiveEditor(entry);
    };
  }, [editor, scheduler]);

  // Loading a chapter (or language, or a new revision of the shown document).
  useEffect(() => {
    // Under strict mode the first editor instance is torn down (its schema cleared) and
    // replaced; the effect runs again with the live one.
    if (!editor.schema) return;
    scheduler.flush();
    const { content, chapterId, primaryLanguage, frozen, host } = latest.current;
    let shown = content;
    if (primaryLanguage && !frozen) {
      const withIds = withTopLevelIds(content);
      if (withIds) {
        shown = withIds;
        latest.current.onStore(chapterId, withIds);
      }
    }
    try {
      const doc = contentToDoc(editor.schema, shown);
      if (primaryLanguage) adoptStoredBlocks(doc, shown);
      const state = EditorState.create({ doc, plugins: editor.state.plugins, selection: Selection.atStart(doc) });
      editor.view.updateState(state);
      // Replacing the state tells no one; an empty change lets the toolbar and notes re-read it.
      editor.view.dispatch(editor.state.tr.setMeta('addToHistory', false).setMeta('preventUpdate', true));
      setUnreadable(false);
    } catch (error) {
      // Show nothing rather than the previous chapter, and store nothing over the original.
      const empty = editor.schema.topNodeType.createAndFill()!;
      editor.view.updateState(EditorState.create({ doc: empty, plugins: editor.state.plugins }));
      setUnreadable(true);
      host.notify(`${t('Il capitolo non si può aprire:')} ${errorText(error)}`, 'error');
    }
    scrollRef.current?.scrollTo?.({ top: 0 });
  }, [editor, scheduler, props.chapterId, props.lang, props.revision]);

  useEffect(() => {
    editor.setEditable(!readOnly, false);
  }, [editor, readOnly]);

  useEffect(() => {
    editor.setOptions({ editorProps: { ...editor.options.editorProps, attributes: editorAttributes(props.lang, props.nativeSpellcheck) } });
  }, [editor, props.lang, props.nativeSpellcheck]);

  // Chips show thesis data (note numbers, target labels): refresh them when it changes.
  useEffect(() => props.host.subscribe(() => context.views.forEach((view) => view.refresh())), [props.host, context]);

  useEffect(() => {
    if (!props.scrollTarget || !scrollRef.current) return;
    return jumpToTarget(scrollRef.current, props.scrollTarget, () => latest.current.onScrollTargetHandled());
  }, [props.scrollTarget]);

  const showToolbar = !props.focusMode && !props.frozen && !props.locked;

  return (
    <div className={`chapter-editor${props.focusMode ? ' is-focus' : ''}`}>
      {showToolbar && <Toolbar editor={editor} host={props.host} zoom={props.zoom} onZoom={props.onZoom} />}
      {props.focusMode && (
        <button type="button" className="leave-focus" onClick={() => props.onLeaveFocus?.()}>
          {t('Esci dalla modalità concentrazione (Esc)')}
        </button>
      )}
      {props.banner}
      <div className="chapter-scroll" ref={scrollRef}>
        {/* The thesis text keeps its own direction, not the interface's (an Italian thesis under an Arabic interface). */}
        <div className="chapter-page" lang={props.lang} dir={textDirection(props.lang)} style={{ ...props.pageStyle, zoom: props.zoom }}>
          {props.header}
          <EditorContent editor={editor} />
          <PageNotes editor={editor} host={props.host} chapterId={props.chapterId} />
          {props.footer}
        </div>
      </div>
    </div>
  );
}

function editorAttributes(lang: string, nativeSpellcheck: boolean): Record<string, string> {
  return { class: 'thesis-body', lang, dir: textDirection(lang), spellcheck: nativeSpellcheck ? 'true' : 'false' };
}

export type { Editor };
