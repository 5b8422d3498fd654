import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import type { ViewContext } from './viewcontext';
import { useHostVersion } from './useHostVersion';
import { t } from '../text/i18n';

export const FIGURE_MIN_WIDTH = 25;
export const FIGURE_MAX_WIDTH = 100;

/** A figure in the text with its number, caption field, credit, licence and width controls. */
export function FigureView({ node, updateAttributes, deleteNode, editor, extension, selected }: ReactNodeViewProps) {
  const ctx = extension.options.context as ViewContext;
  useHostVersion(ctx.host);
  const id = node.attrs.id as string | null;
  const imageId = node.attrs.imageId as string | null;
  const image = imageId ? ctx.host.image(imageId) : undefined;
  const src = image?.src ?? (imageId ? null : (node.attrs.src as string | null));
  const entry = id ? ctx.host.outline().targets[id] : undefined;
  const credit = image ? ctx.host.imageCredit?.(image) : undefined;
  const width = Number(node.attrs.width) || 80;
  const editable = editor.isEditable;

  return (
    <NodeViewWrapper className={`figure-box${selected ? ' is-selected' : ''}`} data-id={id ?? undefined} style={{ width: `${width}%` }}>
      <div className="figure-image" data-drag-handle="">
        {src ? (
          <img src={src} alt={String(node.attrs.caption ?? '')} draggable={false} />
        ) : (
          <div className="figure-missing">{t('Immagine non trovata nel gestore immagini')}</div>
        )}
      </div>
      <div className="figure-caption">
        {entry && <span className="figure-number">{`${entry.label} — `}</span>}
        <input
          className="figure-caption-input"
          type="text"
          value={String(node.attrs.caption ?? '')}
          placeholder={t('Didascalia…')}
          readOnly={!editable}
          onKeyDown={(event) => event.stopPropagation()}
          onChange={(event) => updateAttributes({ caption: event.target.value })}
        />
      </div>
      {credit && (
        <div className="figure-credit">
          <span>{`[${credit.credit}]`}</span> <span className={`licence-badge ${credit.badgeClass}`} title={credit.hint} />
        </div>
      )}
      {editable && (
        <div className="figure-tools" contentEditable={false}>
          <label>
            {t('Larghezza')}{' '}
            <input
              type="range"
              min={FIGURE_MIN_WIDTH}
              max={FIGURE_MAX_WIDTH}
              step={5}
              value={width}
              onChange={(event) => updateAttributes({ width: Number(event.target.value) })}
            />{' '}
            {`${width}%`}
          </label>
          {image && (
            <button type="button" onClick={() => ctx.host.openDialog({ name: 'imageEdit', imageId: image.id })}>
              {t('Modifica immagine')}
            </button>
          )}
          <button type="button" onClick={() => deleteNode()}>
            {t('Rimuovi dal testo')}
          </button>
        </div>
      )}
    </NodeViewWrapper>
  );
}
