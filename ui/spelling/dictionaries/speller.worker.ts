// The speller worker: loads dictionaries and answers checks away from the page, so that
// building a large dictionary never freezes the window.

import { SpellerHandler } from './spellerhandler';
import type { ReplyMessage, RequestMessage } from './spellermessages';

interface WorkerScope {
  onmessage: ((event: MessageEvent<RequestMessage>) => void) | null;
  postMessage(message: ReplyMessage): void;
}

const scope = self as unknown as WorkerScope;
const handler = new SpellerHandler();

scope.onmessage = (event) => {
  scope.postMessage(handler.reply(event.data));
};
