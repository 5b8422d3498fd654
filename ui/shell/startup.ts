// What the main component installs when it mounts: settings, the safety copy, the
// shortcuts, handed-over files, the close handshake and the activity sampler.
import { useEffect } from 'react';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { installCloseHandshake, installOpenFiles } from '../storage/handshake';
import { loadSettings } from '../storage/settingsStore';
import { installAutosave } from '../storage/thesisFiles';
import { matchShortcut, perform } from '../state/actions';
import { currentActionContext } from './actionContext';
import { windowTitle } from './windowTitle';

export const activitySampleMs = 15_000;
const activityWindowMs = 60_000;

function installShortcuts(): () => void {
  const onKey = (event: KeyboardEvent) => {
    // Reading the selection costs a walk over it: only key presses that can be shortcuts pay it.
    const context = event.ctrlKey || event.metaKey ? currentActionContext() : null;
    const action = context && matchShortcut(event, context);
    if (context && action) {
      event.preventDefault();
      perform(action, context);
      return;
    }
    const view = useWindow.getState();
    if (event.key === 'Escape' && !view.dialog && view.focusMode && !event.defaultPrevented) view.toggleFocus();
  };
  window.addEventListener('keydown', onKey);
  return () => window.removeEventListener('keydown', onKey);
}

/**
 * Counts writing time: 15 s for every sample with recent typing while the window has focus.
 * Samples taken after the last key press wait until writing resumes within the minute (a pause
 * to think counts) and are dropped when it does not (the writer has left), so a minute of
 * typing followed by a long pause counts as about a minute.
 */
export function installActivityTracking(now: () => number = Date.now): () => void {
  let lastActivity = 0;
  let lastSample = now();
  let pending = 0;
  const record = (seconds: number) => {
    const state = useThesis.getState();
    if (!state.project) return;
    const view = state.viewLang;
    if (view && state.project.meta.languages.secondary.includes(view)) state.recordLangActivity(view, { s: seconds });
    else state.recordActiveTime(seconds);
  };
  const mark = () => {
    lastActivity = now();
    if (pending > 0) record(pending);
    pending = 0;
  };
  const events = ['keydown', 'paste', 'drop'] as const;
  for (const name of events) window.addEventListener(name, mark, true);
  const timer = setInterval(() => {
    const time = now();
    const typedSinceSample = lastActivity > lastSample;
    lastSample = time;
    if (!useThesis.getState().project || time - lastActivity >= activityWindowMs) {
      pending = 0;
      return;
    }
    if (!document.hasFocus() || document.visibilityState !== 'visible') return;
    if (typedSinceSample) record(activitySampleMs / 1000);
    else pending += activitySampleMs / 1000;
  }, activitySampleMs);
  return () => {
    for (const name of events) window.removeEventListener(name, mark, true);
    clearInterval(timer);
  };
}

function installWindowTitle(): () => void {
  const apply = () => {
    const { project, dirty } = useThesis.getState();
    document.title = windowTitle(project?.meta.title ?? null, dirty, project !== null);
  };
  apply();
  return useThesis.subscribe((state, previous) => {
    if (
      state.project?.meta.title !== previous.project?.meta.title ||
      state.dirty !== previous.dirty ||
      (state.project === null) !== (previous.project === null)
    )
      apply();
  });
}

export function useAppStartup(): void {
  useEffect(() => {
    void loadSettings().catch((error) => console.warn('Impostazioni non caricate:', error));
    const uninstall = [
      installAutosave(),
      installShortcuts(),
      installOpenFiles(),
      installCloseHandshake(),
      installActivityTracking(),
      installWindowTitle(),
    ];
    return () => uninstall.forEach((stop) => stop());
  }, []);
}
