// A speller "worker" that runs the handler on the page, answering on a later task and with
// messages copied as the real one copies them: for tests, where there is no Worker.

import type { SpellerPort } from './spellerclient';
import { SpellerHandler } from './spellerhandler';
import type { ReplyMessage, RequestMessage } from './spellermessages';

export function inProcessPort(handler = new SpellerHandler()): SpellerPort {
  let stopped = false;
  const port: SpellerPort = {
    onmessage: null,
    onerror: null,
    postMessage(message: RequestMessage) {
      if (stopped) return;
      const copy = structuredClone(message);
      setTimeout(() => {
        if (stopped) return;
        const reply: ReplyMessage = structuredClone(handler.reply(copy));
        port.onmessage?.({ data: reply });
      }, 0);
    },
    terminate() {
      stopped = true;
    },
  };
  return port;
}
