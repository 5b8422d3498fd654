import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import type { ViewContext } from './viewcontext';
import { useHostVersion } from './useHostVersion';
import { t } from '../text/i18n';

/** A page of an attached PDF document, shown as it is. */
export function PdfPageView({ node, deleteNode, editor, extension, selected }: ReactNodeViewProps) {
  const ctx = extension.options.context as ViewContext;
  useHostVersion(ctx.host);
  const attachmentId = node.attrs.attachmentId as string | null;
  const page = Number(node.attrs.page) || 1;
  const image = attachmentId ? ctx.host.attachmentPage(attachmentId, page) : null;
  const id = node.attrs.id as string | null;

  return (
    <NodeViewWrapper className={`pdf-page-box${selected ? ' is-selected' : ''}`} data-id={id ?? undefined}>
      {image ? (
        <img src={image.src} width={image.w} height={image.h} alt="" draggable={false} />
      ) : (
        <div className="pdf-page-missing">{t('Pagina non disponibile')}</div>
      )}
      {editor.isEditable && (
        <button type="button" className="pdf-page-remove" contentEditable={false} onClick={() => deleteNode()}>
          {t('Togli questa pagina dalla tesi')}
        </button>
      )}
    </NodeViewWrapper>
  );
}
