// Runs in a private script world of the top-level document, where page scripts cannot reach it.
// Reports this document's own link clicks and form submissions to the native side as they
// happen, before the navigation they start is decided: the engine does not say whether a
// navigation is the top-level document's or a frame's, and these reports say which are the
// window's own. A frame's clicks and submissions never reach this document's listeners.
(() => {
  'use strict';
  if (window.top !== window) return;

  const actionOf = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;

  function report(kind, url, byUser) {
    try {
      window.webkit.messageHandlers.velmoraNavigation.postMessage({ kind, url: String(url), byUser });
    } catch {
      // the shell is gone: nothing to tell
    }
  }

  // The link a primary click follows: the nearest element with an address on its path.
  window.addEventListener(
    'click',
    (event) => {
      if (event.button !== 0) return;
      const link = event
        .composedPath()
        .find((n) => (n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement) && n.hasAttribute('href'));
      if (link) report('link', link.href, event.isTrusted);
    },
    true,
  );

  // Where a submission goes: the submitter's own formaction, else the form's action (read through
  // the prototype: a field named "action" would shadow the property).
  window.addEventListener(
    'submit',
    (event) => {
      const form = event.target;
      if (!(form instanceof HTMLFormElement)) return;
      const submitter = event.submitter;
      const url = submitter && submitter.hasAttribute('formaction') ? submitter.formAction : actionOf.call(form);
      report('form', url, event.isTrusted);
    },
    true,
  );
})();
