import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { getActiveEditor } from '../editor/activeeditor';
import { placeCaretAtPoint } from '../editor/editing';
import { actionView, formatShortcut, perform, type ActionContext, type ActionId } from '../state/actions';
import { notify } from '../state/notices';
import { currentActionContext } from './actionContext';
import { fieldMenu, thesisTextMenu, type MenuEntry } from './contextMenuModel';
import { t } from '../text/i18n';

const nonTextInputs = new Set(['checkbox', 'radio', 'range', 'color', 'file', 'button', 'submit', 'reset', 'image', 'hidden']);
const margin = 6;

// A text field's own keys, which the browser handles.
const keys = {
  cut: formatShortcut({ key: 'x' }),
  copy: formatShortcut({ key: 'c' }),
  paste: formatShortcut({ key: 'v' }),
  all: formatShortcut({ key: 'a' }),
};

interface OpenMenu {
  x: number;
  y: number;
  entries: MenuEntry[];
  run(id: string): void;
}

function textField(target: EventTarget | null): HTMLInputElement | HTMLTextAreaElement | null {
  if (target instanceof HTMLTextAreaElement) return target;
  if (target instanceof HTMLInputElement && !nonTextInputs.has(target.type)) return target;
  return null;
}

async function pasteInto(field: HTMLElement): Promise<void> {
  try {
    const items = await navigator.clipboard.read().catch(() => null);
    let text = '';
    if (items) {
      for (const entry of items) {
        if (entry.types.includes('text/plain')) text = await (await entry.getType('text/plain')).text();
        else if (entry.types.includes('text/html')) {
          const html = await (await entry.getType('text/html')).text();
          text = new DOMParser().parseFromString(html, 'text/html').body.textContent ?? '';
        }
        if (text) break;
      }
    } else {
      text = await navigator.clipboard.readText();
    }
    field.focus();
    document.execCommand('insertText', false, text);
  } catch {
    notify(t('Per incollare usa {k}', { k: keys.paste }), 'warn');
  }
}

function fieldActions(field: HTMLInputElement | HTMLTextAreaElement) {
  return (id: string) => {
    field.focus();
    if (id === 'cut' || id === 'copy') document.execCommand(id);
    else if (id === 'paste') void pasteInto(field);
    else if (id === 'selectAll') field.select();
  };
}

/** The menu inside the thesis text runs the table's actions with the context it was opened in. */
function thesisActions(context: ActionContext) {
  return (id: string) => perform(id as ActionId, context);
}

/** Replaces the webview's own menu (kept with Shift) with the program's. */
export function ContextMenu() {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (event.shiftKey) return;
      event.preventDefault();
      const target = event.target as HTMLElement | null;
      const inThesis = target?.closest?.('.ProseMirror');
      const editor = getActiveEditor();
      if (inThesis && editor) {
        if (inThesis === editor.view.dom) placeCaretAtPoint(editor, event.clientX, event.clientY);
        const context = currentActionContext();
        setMenu({
          x: event.clientX,
          y: event.clientY,
          entries: thesisTextMenu(context, (id) => actionView(id, context)),
          run: thesisActions(context),
        });
        return;
      }
      const field = textField(target);
      if (field) {
        const hasSelection = (field.selectionEnd ?? 0) > (field.selectionStart ?? 0);
        const editable = !field.readOnly && !field.disabled;
        setMenu({ x: event.clientX, y: event.clientY, entries: fieldMenu({ hasSelection, editable }, keys), run: fieldActions(field) });
        return;
      }
      setMenu(null);
    };
    window.addEventListener('contextmenu', onContextMenu);
    return () => window.removeEventListener('contextmenu', onContextMenu);
  }, []);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && close();
    const onPress = (event: MouseEvent) => !box.current?.contains(event.target as Node) && close();
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onPress, true);
    window.addEventListener('blur', close);
    window.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('blur', close);
      window.removeEventListener('scroll', close, true);
    };
  }, [menu]);

  useLayoutEffect(() => {
    if (!menu || !box.current) {
      setPosition(null);
      return;
    }
    const { width, height } = box.current.getBoundingClientRect();
    setPosition({
      left: Math.max(margin, Math.min(menu.x, window.innerWidth - width - margin)),
      top: Math.max(margin, Math.min(menu.y, window.innerHeight - height - margin)),
    });
  }, [menu]);

  if (!menu) return null;
  return createPortal(
    <div
      ref={box}
      className="context-menu"
      role="menu"
      style={{ left: position?.left ?? menu.x, top: position?.top ?? menu.y, visibility: position ? 'visible' : 'hidden' }}
    >
      {menu.entries.map((entry, i) =>
        entry.kind === 'separator' ? (
          <div key={i} className="context-separator" role="separator" />
        ) : (
          <button
            key={entry.id}
            type="button"
            role="menuitem"
            disabled={entry.disabled}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => {
              setMenu(null);
              menu.run(entry.id);
            }}
          >
            <span>{t(entry.label, entry.labelValues)}</span>
            {entry.shortcut && <kbd>{entry.shortcut}</kbd>}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
