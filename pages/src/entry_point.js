// The page-side command entry point, in the page's own world at the start of every top-level
// document: velmoraShell.invoke(cmd, args) returns a promise of the command's JSON result, or
// rejects with an Error whose message is the error text. It carries calls by window messages
// to the private script world, the only code that can reach the native side.
(() => {
  'use strict';
  // The document keeps its own origin: assigning document.domain does nothing, as in an
  // origin-keyed agent cluster, which WebKitGTK 2.50 does not offer. Otherwise a frame of a
  // sibling domain that assigned it too would share this document's world, this entry point
  // included, and its calls would be this document's.
  const domain = Object.getOwnPropertyDescriptor(Document.prototype, 'domain');
  Object.defineProperty(Document.prototype, 'domain', {
    get: domain.get,
    set(_ignored) {},
    enumerable: domain.enumerable,
    configurable: false,
  });

  const post = window.postMessage.bind(window);
  const pending = new Map();
  let next = 0;

  // An answer comes as the parts of its JSON text, `more` on every part but the last; a
  // rejection as its text, also after parts. The parts are parsed once the last is in.
  window.addEventListener('message', (event) => {
    const reply = event.data;
    if (event.source !== window || !reply || reply.__velmoraReply !== true) return;
    const call = pending.get(reply.id);
    if (!call) return;
    if (reply.ok && reply.more) {
      call.parts.push(reply.text);
      return;
    }
    pending.delete(reply.id);
    if (!reply.ok) {
      call.reject(new Error(reply.error));
      return;
    }
    call.parts.push(reply.text);
    try {
      call.resolve(JSON.parse(call.parts.join('')));
    } catch (error) {
      call.reject(error);
    }
  });

  const invoke = (cmd, args) =>
    new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, { resolve, reject, parts: [] });
      try {
        post({ __velmoraCall: true, id, cmd: String(cmd), args: args === undefined ? {} : args }, '*');
      } catch (error) {
        pending.delete(id);
        reject(error);
      }
    });

  Object.defineProperty(window, 'velmoraShell', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
