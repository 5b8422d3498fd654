import { isHost } from '../bridge/bridge';

/** A yes/no question; the action runs only after yes. Native inside the app. */
export async function confirmAction(question: string): Promise<boolean> {
  if (isHost()) return (await (window.confirm(question) as unknown as Promise<boolean> | boolean)) === true;
  return window.confirm(question);
}
