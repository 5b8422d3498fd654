import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import type { ViewContext } from './viewcontext';
import { useHostVersion } from './useHostVersion';
import { t } from '../text/i18n';

/** A survey report box; the report itself is drawn from the survey's answers each time. */
export function SurveyReportView({ node, deleteNode, editor, extension, selected }: ReactNodeViewProps) {
  const ctx = extension.options.context as ViewContext;
  useHostVersion(ctx.host);
  const surveyId = node.attrs.surveyId as string | null;
  const state = surveyId ? ctx.host.surveyReport(surveyId, node.attrs.reportId as string | null) : { kind: 'missing' as const };
  const id = node.attrs.id as string | null;

  return (
    <NodeViewWrapper className={`survey-report-box${selected ? ' is-selected' : ''}`} data-id={id ?? undefined}>
      {state.kind === 'missing' && <div className="survey-report-missing">{t('Indagine non trovata: è stata eliminata?')}</div>}
      {state.kind !== 'missing' && <div className="survey-report-title">{state.title}</div>}
      {state.kind === 'empty' && (
        <div className="survey-report-empty">{t('Nessuna risposta ancora: il report si riempirà quando arriveranno i risultati.')}</div>
      )}
      {editor.isEditable && (
        <div className="survey-report-tools" contentEditable={false}>
          {surveyId && state.kind !== 'missing' && (
            <button type="button" onClick={() => ctx.host.openDialog({ name: 'survey', surveyId })}>
              {t('Modifica il report')}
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
