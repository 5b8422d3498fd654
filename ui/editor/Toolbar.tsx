import type { MouseEvent, ReactNode } from 'react';
import { useEditorState } from '@tiptap/react';
import type { Editor } from '@tiptap/core';
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  Bold,
  Bookmark,
  BookOpen,
  FileSymlink,
  Image,
  Italic,
  Link,
  List,
  ListOrdered,
  Minus,
  Redo2,
  RemoveFormatting,
  Strikethrough,
  Superscript,
  TextQuote,
  Underline,
  Undo2,
  Video,
} from 'lucide-react';
import {
  activeAlignment,
  clearFormatting,
  insertBookmark,
  paragraphStyle,
  setParagraphStyle,
  type Alignment,
  type ParagraphStyle,
} from './editing';
import { ZOOM_LEVELS } from './storing';
import { isApplePlatform, shortcutLabel } from './viewcontext';
import type { EditorHost } from './types';
import { actionView, perform, type ActionContext, type ActionId } from '../state/actions';
import { t } from '../text/i18n';

const SETTINGS_SCROLL_RETRY_MS = 50;
const SETTINGS_SCROLL_WAIT_MS = 3000;

export interface ToolbarProps {
  editor: Editor;
  host: EditorHost;
  zoom: number;
  onZoom(zoom: number): void;
  /** Asks for the bookmark's name; the browser's prompt unless replaced. */
  prompt?(message: string): string | null;
}

interface ButtonProps {
  title: string;
  pressed?: boolean;
  disabled?: boolean;
  label?: string;
  onRun(): void;
  children: ReactNode;
}

/** A toolbar button that leaves the editor's selection alone: it never takes focus. */
function ToolButton({ title, pressed, disabled, label, onRun, children }: ButtonProps) {
  return (
    <button
      type="button"
      className={`tool${pressed ? ' is-pressed' : ''}`}
      title={title}
      aria-label={label ?? title}
      aria-pressed={pressed === undefined ? undefined : pressed}
      disabled={disabled}
      onMouseDown={(event: MouseEvent) => event.preventDefault()}
      onClick={onRun}
    >
      {children}
      {label && <span className="tool-label">{label}</span>}
    </button>
  );
}

interface ActionButtonProps {
  id: ActionId;
  context: ActionContext;
  pressed?: boolean;
  children: ReactNode;
}

/** A button for an entry of the action table: its text, key, enabled state and effect come from there. */
function ActionButton({ id, context, pressed, children }: ActionButtonProps) {
  const shown = actionView(id, context);
  const title = `${t(shown.hint ?? shown.label)}${shown.shortcut ? ` (${shown.shortcut})` : ''}`;
  return (
    <ToolButton
      title={title}
      label={shown.caption && t(shown.caption)}
      pressed={pressed}
      disabled={!shown.enabled}
      onRun={() => perform(id, context)}
    >
      {children}
    </ToolButton>
  );
}

/** The formatting toolbar above the page. */
export function Toolbar({ editor, host, zoom, onZoom, prompt }: ToolbarProps) {
  const apple = isApplePlatform();
  const state = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
      style: paragraphStyle(e),
      bold: e.isActive('bold'),
      italic: e.isActive('italic'),
      underline: e.isActive('underline'),
      strike: e.isActive('strike'),
      alignment: activeAlignment(e),
      bulletList: e.isActive('bulletList'),
      orderedList: e.isActive('orderedList'),
      blockquote: e.isActive('blockquote'),
      link: e.isActive('link'),
      editable: e.isEditable,
      hasSelection: !e.state.selection.empty,
    }),
  });
  // The toolbar shows only while a thesis is open; it needs no selected text.
  const context: ActionContext = {
    thesisOpen: true,
    frozen: !state.editable,
    hasSelection: state.hasSelection,
    onLink: state.link,
    selectionText: '',
  };
  const chain = () => editor.chain().focus();
  const undoKey = ` (${shortcutLabel(apple, 'Z')})`;
  const align = (alignment: Alignment) => () => chain().setTextAlign(alignment).run();

  const askBookmark = () => {
    const ask = prompt ?? ((message: string) => window.prompt(message));
    insertBookmark(editor, ask(t('Nome del segnalibro (es. «Definizione di mobilità dolce»):')));
  };

  const openPaperColour = () => {
    host.openDialog({ name: 'settings', tab: 'pagina' });
    // The settings dialog loads and renders after this: wait for the section to exist.
    const deadline = Date.now() + SETTINGS_SCROLL_WAIT_MS;
    const reveal = () => {
      const section = document.getElementById('colore-foglio');
      if (section) section.scrollIntoView({ block: 'center' });
      else if (Date.now() < deadline) setTimeout(reveal, SETTINGS_SCROLL_RETRY_MS);
    };
    setTimeout(reveal, SETTINGS_SCROLL_RETRY_MS);
  };

  return (
    <div className="editor-toolbar" role="toolbar" aria-label={t('Formattazione')}>
      <div className="tool-group">
        <ToolButton title={`${t('Annulla')}${undoKey}`} disabled={!state.canUndo} onRun={() => chain().undo().run()}>
          <Undo2 size={16} />
        </ToolButton>
        <ToolButton title={t('Ripeti')} disabled={!state.canRedo} onRun={() => chain().redo().run()}>
          <Redo2 size={16} />
        </ToolButton>
      </div>
      <div className="tool-group">
        <select
          title={t('Stile del paragrafo')}
          aria-label={t('Stile del paragrafo')}
          value={state.style}
          onChange={(event) => setParagraphStyle(editor, event.target.value as ParagraphStyle)}
        >
          <option value="text">{t('Testo')}</option>
          <option value="h2">{t('Paragrafo (1.1)')}</option>
          <option value="h3">{t('Sottoparagrafo (1.1.1)')}</option>
        </select>
      </div>
      <div className="tool-group">
        <ActionButton id="bold" context={context} pressed={state.bold}>
          <Bold size={16} />
        </ActionButton>
        <ActionButton id="italic" context={context} pressed={state.italic}>
          <Italic size={16} />
        </ActionButton>
        <ActionButton id="underline" context={context} pressed={state.underline}>
          <Underline size={16} />
        </ActionButton>
        <ToolButton title={t('Barrato')} pressed={state.strike} onRun={() => chain().toggleStrike().run()}>
          <Strikethrough size={16} />
        </ToolButton>
        <ToolButton title={t('Rimuovi formattazione')} onRun={() => clearFormatting(editor)}>
          <RemoveFormatting size={16} />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Allinea a sinistra')} pressed={state.alignment === 'left'} onRun={align('left')}>
          <AlignLeft size={16} />
        </ToolButton>
        <ToolButton title={t('Centra')} pressed={state.alignment === 'center'} onRun={align('center')}>
          <AlignCenter size={16} />
        </ToolButton>
        <ToolButton title={t('Allinea a destra')} pressed={state.alignment === 'right'} onRun={align('right')}>
          <AlignRight size={16} />
        </ToolButton>
        <ToolButton title={t('Giustifica')} pressed={state.alignment === 'justify'} onRun={align('justify')}>
          <AlignJustify size={16} />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Elenco puntato')} pressed={state.bulletList} onRun={() => chain().toggleBulletList().run()}>
          <List size={16} />
        </ToolButton>
        <ToolButton title={t('Elenco numerato')} pressed={state.orderedList} onRun={() => chain().toggleOrderedList().run()}>
          <ListOrdered size={16} />
        </ToolButton>
        <ToolButton title={t('Citazione')} pressed={state.blockquote} onRun={() => chain().toggleBlockquote().run()}>
          <TextQuote size={16} />
        </ToolButton>
        <ToolButton title={t('Linea separatrice')} onRun={() => chain().setHorizontalRule().run()}>
          <Minus size={16} />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ActionButton id="link" context={context} pressed={state.link}>
          <Link size={16} />
        </ActionButton>
        <ToolButton title={t('Immagine')} onRun={() => host.openImagesPanel()}>
          <Image size={16} />
        </ToolButton>
        <ToolButton title={t('Video')} onRun={() => host.openDialog({ name: 'video' })}>
          <Video size={16} />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Segnalibro: un punto a cui rimandare')} onRun={askBookmark}>
          <Bookmark size={16} />
        </ToolButton>
        <ActionButton id="xref" context={context}>
          <FileSymlink size={16} />
        </ActionButton>
      </div>
      <div className="tool-group">
        <ActionButton id="cite" context={context}>
          <BookOpen size={16} />
        </ActionButton>
        <ActionButton id="footnote" context={context}>
          <Superscript size={16} />
        </ActionButton>
      </div>
      <div className="tool-group tool-group-end">
        <ToolButton title={t('Colore del foglio')} onRun={openPaperColour}>
          <span className="paper-swatch" style={{ background: host.paperColor() }} />
        </ToolButton>
        <select title={t('Zoom')} aria-label={t('Zoom')} value={String(zoom)} onChange={(event) => onZoom(Number(event.target.value))}>
          {ZOOM_LEVELS.map((level) => (
            <option key={level} value={String(level)}>{`${Math.round(level * 100)}%`}</option>
          ))}
        </select>
      </div>
    </div>
  );
}
