// Bridge script: injected at the start of every top-level document; acts only in the top frame
// of a store page. Adds scanner mode, the offline banner and the store sync. Leaves nothing on
// the page but window.__vlm, its listeners and the two wrapped history methods.
import { installScanner, lookupAddress } from './scanner.js';
import { storeSync } from './sync.js';

const TOP = 2147483647; // the largest z-index: nothing the store draws lies above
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

function install() {
  let banner = null;
  // While the page is printed, nothing of the program's is on it.
  let printing = false;

  // The banner lies over the top of the page and takes none of its room: the page stays where
  // it is, so nothing moves under the pointer while the user works.
  function onOffline() {
    if (banner || printing || !document.body) return;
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

  // A code scanned looks the part up on the store's scan page. A key typed into one of the
  // page's own fields is left to the field: the key's own target, since at the window e.target
  // of a key typed into a field inside a shadow root is the shadow host.
  // While the page is printed the banner goes too, and comes back after when still offline.
  const { showPill } = installScanner(
    invoke,
    (code) => location.assign(lookupAddress(code)),
    (e) => editable(e.composedPath()[0]),
    (on) => {
      printing = on;
      if (printing) onOnline();
      else if (!navigator.onLine) onOffline();
    },
  );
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
