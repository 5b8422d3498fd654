import type { Node as PMNode } from '@tiptap/pm/model';
import type { NodeView, EditorView } from '@tiptap/pm/view';
import type { ViewContext } from './viewcontext';
import { modKeyName } from './viewcontext';
import { runsText } from '../citations/runs';
import { t } from '../text/i18n';

// Views of the inline atoms: small chips built from plain elements (no framework), so a
// chapter with hundreds of notes stays quick to type in.

abstract class ChipView implements NodeView {
  dom: HTMLElement;

  constructor(
    protected node: PMNode,
    protected readonly ctx: ViewContext,
    tag: string,
    className: string,
  ) {
    this.dom = document.createElement(tag);
    this.dom.className = className;
    this.dom.contentEditable = 'false';
    ctx.views.add(this);
    this.refresh();
  }

  abstract refresh(): void;

  protected setId(): void {
    const id = this.node.attrs.id as string | null;
    if (id) this.dom.setAttribute('data-id', id);
    else this.dom.removeAttribute('data-id');
  }

  update(node: PMNode): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    this.refresh();
    return true;
  }

  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.ctx.views.delete(this);
  }
}

export class FootnoteChip extends ChipView {
  constructor(node: PMNode, ctx: ViewContext) {
    super(node, ctx, 'sup', 'chip chip-footnote');
    this.dom.addEventListener('click', (event) => {
      event.preventDefault();
      const id = this.node.attrs.id as string | null;
      if (id) ctx.focusNote(id);
    });
  }

  refresh(): void {
    this.setId();
    const id = this.node.attrs.id as string | null;
    const number = id ? this.ctx.host.notesIndex().numbers[id] : undefined;
    this.dom.textContent = number === undefined ? '?' : String(number);
    const text = String(this.node.attrs.text ?? '');
    this.dom.title = `${text || t('Nota vuota')}\n${t('Clic per modificare')}`;
  }
}

export class CiteChip extends ChipView {
  constructor(node: PMNode, ctx: ViewContext) {
    super(node, ctx, 'span', 'chip chip-cite');
    this.dom.addEventListener('dblclick', (event) => {
      event.preventDefault();
      ctx.host.openDialog({ name: 'cite', citeId: (this.node.attrs.id as string | null) ?? null });
    });
  }

  refresh(): void {
    this.setId();
    const id = (this.node.attrs.id as string | null) ?? '';
    const sourceId = this.node.attrs.sourceId as string | null;
    const index = this.ctx.host.notesIndex();
    const broken = !sourceId || !this.ctx.host.sourceExists(sourceId);
    this.dom.classList.toggle('is-broken', broken);
    let shown: string;
    let text: string;
    if (index.noteStyle) {
      const number = index.numbers[id];
      const note = index.byChapter[this.ctx.chapterId()]?.find((entry) => entry.id === id);
      shown = number === undefined ? '?' : String(number);
      text = runsText(note?.text ?? []);
      this.dom.classList.add('is-note');
    } else {
      text = runsText(index.inline[id] ?? []);
      shown = text || '(…)';
      this.dom.classList.remove('is-note');
    }
    this.dom.textContent = shown;
    this.dom.title = broken ? t('La fonte di questa citazione è stata eliminata') : `${text}\n${t('Doppio clic per modificare')}`;
  }
}

export class XrefChip extends ChipView {
  constructor(node: PMNode, ctx: ViewContext) {
    super(node, ctx, 'span', 'chip chip-xref');
    const jump = () => {
      const target = this.node.attrs.target as string | null;
      if (target && ctx.host.outline().targets[target]) ctx.host.navigateTo(target);
    };
    this.dom.addEventListener('click', (event) => {
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        jump();
      }
    });
    this.dom.addEventListener('dblclick', (event) => {
      event.preventDefault();
      jump();
    });
  }

  refresh(): void {
    const target = this.node.attrs.target as string | null;
    const entry = target ? this.ctx.host.outline().targets[target] : undefined;
    this.dom.classList.toggle('is-broken', !entry);
    if (!entry) {
      this.dom.textContent = t('rimando non valido');
      this.dom.title = t('Il punto di arrivo di questo rimando è stato eliminato');
      return;
    }
    this.dom.textContent = entry.label;
    this.dom.title = t('Vai a: {title}  ({key}+clic)', { title: entry.title, key: modKeyName(this.ctx.isApple) });
  }
}

export class AnchorChip extends ChipView {
  constructor(node: PMNode, ctx: ViewContext) {
    super(node, ctx, 'span', 'chip chip-anchor');
  }

  refresh(): void {
    this.setId();
    const label = String(this.node.attrs.label ?? '');
    this.dom.textContent = label;
    this.dom.title = `${t('Segnalibro: ')}${label}`;
  }
}

export type ChipFactory = (node: PMNode, view: EditorView, getPos: () => number | undefined) => NodeView;
