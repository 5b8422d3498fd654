import { base64ToBytes, bytesToBase64 } from '../bridge/base64';
import { invoke, isAutomation, receivedEvents } from '../bridge/bridge';

declare global {
  interface Window {
    velmarAutomation?: {
      invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
      readonly events: ReadonlyArray<{ event: string; payload: unknown }>;
      readonly codec: { bytesToBase64(bytes: Uint8Array): string; base64ToBytes(text: string): Uint8Array };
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
      codec: { bytesToBase64, base64ToBytes },
    }),
    configurable: false,
    writable: false,
  });
}
