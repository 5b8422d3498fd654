/*
 * Builds the script the page runs at document start. page_script wraps a fixed body in an outer
 * function that first declares `config` from the options, so the body reads the token and flags as
 * closure variables. The body stops unless the velmar message handler exists and its frame is the
 * top window. Otherwise it sends commands either as JSON messages carrying the token or as raw
 * POST bodies to /.bridge/<cmd>, with the token, args and length in headers. It turns {code,
 * message} error answers into Error objects with a string code, feeds per-name listener sets
 * through window.__velmarHostEvent, and routes alert and confirm to the dialog_message command.
 */
#include "page_script.hpp"

#include "json.hpp"

namespace velmar::shell {

// The body uses `config` without declaring it, so it only runs inside the wrapper page_script
// builds. deliver copies a listener set before calling it, so a listener that unsubscribes while
// being called does not disturb the loop. A throwing listener is logged and the rest still run. A
// payload that is not JSON arrives as null. confirm yields true only when the host answers exactly
// true; an error gives false.
static constexpr char const* script_body = R"JS(
(() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmar;
  if (!handler || window.top !== window) return;
  const post = handler.postMessage.bind(handler);
  const token = config.secret;
  const listeners = new Map();
  const received = [];

  const invoke = (cmd, args) =>
    post(JSON.stringify({ cmd, args: args === undefined ? {} : args, token })).then(
      (text) => JSON.parse(text),
      (error) => {
        // The host answers errors as JSON {code, message}; the page reads `message`.
        const text = (error && error.message !== undefined) ? error.message : String(error);
        let answer = null;
        try { answer = JSON.parse(text); } catch (_) { answer = null; }
        if (!answer || typeof answer.message !== 'string') throw text;
        throw Object.assign(new Error(answer.message), { code: String(answer.code) });
      });

  // Large values travel as raw request and answer bodies on the app's own scheme.
  const fetchBytes = window.fetch.bind(window);
  const decodeText = (bytes) => new TextDecoder().decode(bytes);
  // A Blob is read into bytes first: WebKit does not hand a Blob body to a scheme handler.
  const bytesOf = async (given) =>
    given === undefined || given === null ? new Uint8Array(0) : given instanceof Blob ? new Uint8Array(await given.arrayBuffer()) : given;
  const send = async (cmd, args, given) => {
    const body = await bytesOf(given);
    return fetchBytes('/.bridge/' + encodeURIComponent(cmd), {
      method: 'POST',
      cache: 'no-store',
      headers: {
        'X-Velmar-Token': token,
        'X-Velmar-Args': encodeURIComponent(JSON.stringify(args === undefined ? {} : args)),
        'X-Velmar-Length': String(body.byteLength),
      },
      body,
    }).then(async (response) => {
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (response.ok) return bytes;
      let answer = null;
      try { answer = JSON.parse(decodeText(bytes)); } catch (_) { answer = null; }
      if (!answer || typeof answer.message !== 'string') throw new Error('HTTP ' + response.status);
      throw Object.assign(new Error(answer.message), { code: String(answer.code) });
    });
  };

  const listen = (name, fn) => {
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(fn);
    return () => listeners.get(name).delete(fn);
  };

  const deliver = (name, payloadText) => {
    let payload = null;
    try { payload = JSON.parse(payloadText); } catch (_) { payload = null; }
    if (config.automation) received.push({ event: name, payload });
    for (const fn of [...(listeners.get(name) || [])]) {
      try { fn(payload); } catch (error) { console.error(error); }
    }
  };

  const host = Object.freeze({
    invoke, sendBytes: send, listen,
    automation: config.automation,
    bench: config.bench,
    receivedEvents: config.automation ? received : undefined,
  });
  Object.defineProperty(window, '__velmarHost', { value: host, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, '__velmarHostEvent', { value: deliver, writable: false, configurable: false, enumerable: false });

  // Native message boxes. alert is not awaited; confirm answers a promise.
  const text = (value) => (value === undefined ? '' : String(value));
  Object.defineProperty(window, 'alert', { configurable: true, writable: true, value: (message) => {
    invoke('dialog_message', { message: text(message), kind: 'info', buttons: 'ok' }).catch(() => {});
  }});
  Object.defineProperty(window, 'confirm', { configurable: true, writable: true, value: (message) =>
    invoke('dialog_message', { message: text(message), kind: 'warning', buttons: 'okCancel' }).then((ok) => ok === true, () => false),
  });
})();
)JS";

// The result is an outer arrow function that declares config and then contains the body's own
// immediately called function. For example, secret "s" with both flags false gives "(() => { const
// config = {…"secret":"s"…};\n" followed by the body and "})();".
std::string page_script(PageScriptOptions const& options)
{
    // A quote or backslash in the secret becomes an escape inside the JSON string, so it cannot
    // end the literal early.
    Json config = { { "secret", options.secret }, { "automation", options.automation }, { "bench", options.bench } };
    // The configuration is JSON-encoded, never spliced in as raw text.
    return "(() => { const config = " + config.dump() + ";\n" + script_body + "})();";
}

}
