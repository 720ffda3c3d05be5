// Runs in the shell's private script world of the top-level document; page scripts cannot
// reach it. Passes the calls of this document's own window to the native handler, with the
// document's address, and posts the answers back; the native side gets the arguments and
// gives its answer as JSON text.
(() => {
  'use strict';
  if (window.top !== window) return;

  window.addEventListener('message', async (event) => {
    const call = event.data;
    if (!event.isTrusted || event.source !== window || !call || call.__velmoraCall !== true) return;
    let reply;
    try {
      // Arguments and answer cross as JSON text: the native side reads text far faster than
      // it converts script values.
      const text = await window.webkit.messageHandlers.velmora.postMessage({
        cmd: call.cmd,
        args: JSON.stringify(call.args),
        href: window.location.href,
      });
      reply = { __velmoraReply: true, id: call.id, ok: true, value: JSON.parse(text) };
    } catch (error) {
      reply = { __velmoraReply: true, id: call.id, ok: false, error: String((error && error.message) || error) };
    }
    window.postMessage(reply, '*');
  });
})();
