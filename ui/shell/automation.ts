import { invoke, isAutomation, receivedEvents } from '../bridge/bridge';

declare global {
  interface Window {
    velmarAutomation?: {
      invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
      readonly events: ReadonlyArray<{ event: string; payload: unknown }>;
    };
  }
}

/** In automation mode only, lets WebDriver scripts reach the bridge and the host events. */
export function exposeAutomation(): void {
  if (!isAutomation()) return;
  Object.defineProperty(window, 'velmarAutomation', {
    value: Object.freeze({
      invoke: (cmd: string, args: Record<string, unknown> = {}) => invoke(cmd, args),
      get events() {
        return receivedEvents();
      },
    }),
    configurable: false,
    writable: false,
  });
}
