// Runs in a private script world of the top-level document, where page scripts cannot reach it.
// Reports this document's own link clicks and form submissions to the native side as they
// happen, before the navigation they start is decided: the engine does not say whether a
// navigation is the top-level document's or a frame's, and these reports say which are the
// window's own. A frame's clicks and submissions never reach this document's listeners, and a
// link or form of this document that targets a frame or a new window is not the window's own.
(() => {
  'use strict';
  if (window.top !== window) return;

  // Read through the prototypes: a form's field named "action" or "getAttribute" shadows the
  // form's own property, an element named "querySelector" the document's.
  const actionOf = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;
  const methodOf = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'method').get;
  const attribute = (element, name) => Element.prototype.getAttribute.call(element, name);
  const query = (selector) => Document.prototype.querySelector.call(document, selector);

  function report(message) {
    try {
      window.webkit.messageHandlers.velmoraNavigation.postMessage(message);
    } catch {
      // the shell is gone: nothing to tell
    }
  }

  // Whether a link or form whose target attribute is this (null: none) navigates this window:
  // the document's base target stands in for a missing one; a frame's or a new window's name
  // does not.
  function inThisWindow(target) {
    let name = target;
    if (name === null) {
      const base = query('base[target]');
      name = base ? attribute(base, 'target') : '';
    }
    const keyword = name.toLowerCase();
    return ['', '_self', '_top', '_parent'].includes(keyword) || name === window.name;
  }

  // The link a primary click follows: the nearest element with an address on its path.
  window.addEventListener(
    'click',
    (event) => {
      if (event.button !== 0) return;
      const link = event
        .composedPath()
        .find((n) => (n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement) && n.hasAttribute('href'));
      if (link && inThisWindow(attribute(link, 'target')))
        report({ kind: 'link', url: String(link.href), byUser: event.isTrusted });
    },
    true,
  );

  // Where a submission goes: the submitter's own formaction and formtarget, else the form's.
  // The form whose submit event this task dispatched builds its entries next (see below).
  let submitting = null;
  window.addEventListener(
    'submit',
    (event) => {
      const form = event.target;
      if (!(form instanceof HTMLFormElement)) return;
      submitting = form;
      setTimeout(() => {
        submitting = null;
      });
      const submitter = event.submitter;
      const has = (name) => submitter && submitter.hasAttribute(name);
      const url = has('formaction') ? submitter.formAction : actionOf.call(form);
      const target = has('formtarget') ? attribute(submitter, 'formtarget') : attribute(form, 'target');
      if (inThisWindow(target)) report({ kind: 'form', url: String(url), byUser: event.isTrusted });
    },
    true,
  );

  // A script's form.submit() fires no submit event, but builds the form's entries as every
  // submission does, and `formdata` tells. So does a script's `new FormData(form)`, which sends
  // nothing: the shell takes these entries only for a form navigation to this address with this
  // method whose request this document may have sent.
  window.addEventListener(
    'formdata',
    (event) => {
      const form = event.target;
      const submitted = form === submitting;
      submitting = null;
      if (!event.isTrusted || submitted || !(form instanceof HTMLFormElement)) return;
      if (inThisWindow(attribute(form, 'target')))
        report({ kind: 'entries', url: String(actionOf.call(form)), method: methodOf.call(form) });
    },
    true,
  );
})();
