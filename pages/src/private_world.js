// Runs in the shell's private script world of the top-level document; page scripts cannot
// reach it. Passes the calls of this document's own window to the native handler, with the
// document's address, and posts the answers back; the native side gets the arguments and
// gives its answer as JSON text.
// MAX_PAGE_CALL_BYTES, the most a call may carry (address, name and argument text in UTF-8
// bytes), is defined by the shell before this script; a larger call never leaves the page.
(() => {
  'use strict';
  if (window.top !== window) return;
  const encoder = new TextEncoder();
  const bytes = (text) => encoder.encode(text).length;

  // Arguments and answer cross as JSON text: the native side reads text far faster than it
  // converts script values, and a text crosses to the page world far faster than the value
  // parsed from it. A long answer comes in parts, so that no single hand-over holds the UI
  // thread for long; each part goes on to the page as it comes, while the next one is asked
  // for, and the page parses the parts joined. `give(text, more)` passes a part on.
  const post = async (call, give) => {
    const href = window.location.href;
    const cmd = call.cmd;
    const args = JSON.stringify(call.args);
    if (typeof cmd !== 'string' || typeof args !== 'string') throw new Error('malformed page command call');
    const size = bytes(href) + bytes(cmd) + bytes(args);
    if (size > MAX_PAGE_CALL_BYTES)
      throw new Error(`page call too large: ${size} bytes, at most ${MAX_PAGE_CALL_BYTES}`);
    const handler = window.webkit.messageHandlers.velmora;
    // Each part comes with the ticket of the next one (0 after the last).
    let reply = await handler.postMessage({ cmd, args, href });
    while (reply.next) {
      // The next part is asked for first: the UI process makes it while this one goes on.
      const next = handler.postMessage({ part: reply.next, href });
      give(reply.text, true);
      reply = await next;
    }
    give(reply.text, false);
  };

  window.addEventListener('message', async (event) => {
    const call = event.data;
    if (!event.isTrusted || event.source !== window || !call || call.__velmoraCall !== true) return;
    const reply = (fields) => window.postMessage({ __velmoraReply: true, id: call.id, ...fields }, '*');
    try {
      await post(call, (text, more) => reply({ ok: true, text, more }));
    } catch (error) {
      reply({ ok: false, error: String((error && error.message) || error) });
    }
  });
})();
