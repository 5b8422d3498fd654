// The action context of this moment: the open thesis and the active editor's selection.
import { editorSelection } from '../editor/actions';
import type { ActionContext } from '../state/actions';
import { useThesis } from '../state/thesisStore';

export function currentActionContext(): ActionContext {
  const project = useThesis.getState().project;
  return { thesisOpen: project !== null, frozen: project?.frozen != null, ...editorSelection() };
}
