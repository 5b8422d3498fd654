// Formatted text shown as React elements: italic runs inside <i>, everything else as text.

import type { TextRun } from '../model/types';

export function RunsText({ runs }: { runs: readonly TextRun[] }) {
  return <>{runs.map((run, index) => (run.italic ? <i key={index}>{run.text}</i> : <span key={index}>{run.text}</span>))}</>;
}
