// Bridge script: injected at the start of every top-level document; acts only in the top frame
// of a store page. Adds scanner mode, the offline banner and the store sync. Leaves nothing on
// the page but window.__vlm, its listeners and the two wrapped history methods.
import { Wedge } from './wedge.js';
import { storeSync } from './sync.js';

const TOP = 2147483647; // the largest z-index: nothing the store draws lies above
const PILL_STYLE =
  `position:fixed;left:16px;bottom:16px;z-index:${TOP};padding:8px 12px;border-radius:8px;` +
  'background:#17181B;color:#fff;font:500 13px/1.3 system-ui,sans-serif;border:1px solid #5B8CFF;';
const BANNER_STYLE =
  `position:fixed;inset:0 0 auto 0;z-index:${TOP};padding:12px 16px;background:#17181B;` +
  'color:#fff;font:500 14px/1.4 system-ui,sans-serif;display:flex;gap:12px;align-items:center;' +
  'flex-wrap:wrap;';
const BUTTON_STYLE =
  'min-height:44px;padding:0 12px;border-radius:8px;border:1px solid #F2C46A;' +
  'background:transparent;color:#fff;font:inherit;cursor:pointer;';

// Page commands through the shell's entry point; outside the shell every command yields null.
function invoke(cmd, args) {
  const shell = window.velmoraShell;
  return shell ? shell.invoke(cmd, args) : Promise.resolve(null);
}

const store = {
  get(k) {
    try {
      return localStorage.getItem(k);
    } catch {
      return null;
    }
  },
  set(k, v) {
    try {
      localStorage.setItem(k, v);
    } catch {
      // quota exceeded or storage disabled: the write is dropped
    }
  },
};

// Styles go through the style object rather than the style attribute, which a store page's
// content security policy may refuse.
function element(tag, style, text) {
  const el = document.createElement(tag);
  el.style.cssText = style;
  el.textContent = text;
  return el;
}

function editable(t) {
  return (
    t instanceof HTMLInputElement ||
    t instanceof HTMLTextAreaElement ||
    t instanceof HTMLSelectElement ||
    (t instanceof HTMLElement && t.isContentEditable === true)
  );
}

// A modifier pressed alone: a scanner sends "Shift" before each capital letter, so it must
// neither break the burst nor be withheld from the page.
const MODIFIER_ALONE = new Set(['Shift', 'CapsLock']);

function install() {
  const wedge = new Wedge();
  let scanner = false;
  let pill = null;
  let banner = null;

  function showPill() {
    const body = document.body;
    if (!body) return;
    if (scanner && !pill) {
      pill = element('div', PILL_STYLE, 'Scanner mode: scan a label to look it up');
      pill.setAttribute('role', 'status');
      body.appendChild(pill);
      body.style.paddingBottom = pill.offsetHeight + 32 + 'px';
    } else if (!scanner && pill) {
      pill.remove();
      pill = null;
      body.style.paddingBottom = '';
    }
  }

  function onKey(e) {
    // The key's own target: at the window, e.target of a key typed into a field inside a
    // shadow root is the shadow host.
    if (!scanner || e.ctrlKey || e.metaKey || e.altKey || editable(e.composedPath()[0])) return;
    if (MODIFIER_ALONE.has(e.key)) return;
    const r = wedge.feed({ key: e.key, time: e.timeStamp });
    if (r.swallow) {
      e.preventDefault();
      // Also keeps the key from the page's own capture listeners on the window.
      e.stopImmediatePropagation();
    }
    if (r.code !== null) location.assign(SITE + '/workspace/scan?code=' + encodeURIComponent(r.code));
  }

  // The banner lies over the top of the page and takes none of its room: the page stays where
  // it is, so nothing moves under the pointer while the user works.
  function onOffline() {
    if (banner || !document.body) return;
    banner = element('div', BANNER_STYLE, 'You are offline. ');
    banner.setAttribute('role', 'alert');
    const button = element('button', BUTTON_STYLE, 'Open the saved catalog');
    button.type = 'button';
    button.addEventListener('click', () => {
      invoke('open_offline').catch(() => {});
    });
    banner.appendChild(button);
    document.body.appendChild(banner);
  }

  function onOnline() {
    if (!banner) return;
    banner.remove();
    banner = null;
  }

  const sync = storeSync(invoke, store);

  window.addEventListener('keydown', onKey, true);
  Object.defineProperty(window, '__vlm', {
    value: Object.freeze({
      scanner(on) {
        scanner = on;
        wedge.reset();
        showPill();
      },
    }),
  });
  invoke('scanner_mode').then((on) => window.__vlm.scanner(on === true));
  sync.watchHistory();
  window.addEventListener('offline', onOffline);
  window.addEventListener('online', onOnline);

  function ready() {
    showPill();
    sync.onPath();
    sync.start();
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', ready, { once: true });
  } else {
    ready();
  }
}

if (location.origin === SITE && window.top === window && !window.__vlm) install();
