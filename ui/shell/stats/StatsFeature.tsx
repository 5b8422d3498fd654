// The statistics dialog over the open thesis; loaded on demand with its charts.
import { useEffect } from 'react';
import { flushPendingEdits } from '../../storage/thesisFiles';
import { useThesis } from '../../state/thesisStore';
import { useWindow } from '../../state/windowStore';
import { StatsDialog } from './StatsDialog';

export default function StatsFeature() {
  const thesis = useThesis((s) => s.project!);
  // The figures count the words still waiting in the editor.
  useEffect(() => flushPendingEdits(), []);
  return <StatsDialog thesis={thesis} onClose={() => useWindow.getState().closeDialog()} />;
}
