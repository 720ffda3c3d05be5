// Scanner mode of a page, the same on store pages (the bridge script) and on the program's own
// pages: the page global window.__vlm through which the menu switches it, the capture-phase key
// listener that feeds the burst detector and withholds a burst's keys from the page, and the
// pill that says scanner mode is on. What a completed code does is the page's own.
import { Wedge } from './wedge.js';

const PILL_STYLE =
  'position:fixed;left:16px;bottom:16px;z-index:2147483647;padding:8px 12px;border-radius:8px;' +
  'background:#17181B;color:#fff;font:500 13px/1.3 system-ui,sans-serif;border:1px solid #5B8CFF;';

// A modifier pressed alone: a scanner sends "Shift" before each capital letter, so it must
// neither break the burst nor be withheld from the page.
const MODIFIER_ALONE = new Set(['Shift', 'CapsLock']);
// The most key presses kept while the stored setting is still on its way: a code and its Enter.
const EARLY_KEYS = 65;

// The store's scan lookup of a code.
export const lookupAddress = (code) => `${SITE}/workspace/scan?code=${encodeURIComponent(code)}`;

// Installs scanner mode, off, on this page: registers the key listener, publishes window.__vlm
// and asks the native side for the stored setting. invoke(cmd) calls a page command; onCode(code)
// is given each scanned code; passed(e) tells a key that the detector is not fed, as a key typed
// into a store page's own field; printing(on) is told when the shell starts and ends printing
// the page (window.__vlm.printing), for the page to take off its own things: the pill goes then. Returns showPill(), which shows or hides the pill as scanner
// mode stands: it does nothing while the document has no body, so the page calls it again once
// it has one; and `settled`, a promise fulfilled once the setting has come and been applied.
//
// Until the setting has come, the keys the detector would be fed reach the page and are kept;
// when it says scanner mode is on, they are fed to the detector then, with their own time
// stamps, so that a scan made just as the page opened (the start page going on to the store in
// the middle of it) is still looked up.
export function installScanner(invoke, onCode, passed = () => false, printing = () => {}) {
  const wedge = new Wedge();
  let scanner = false;
  let printed = false; // nothing of the program's is on paper
  let pill = null;
  let early = []; // { key, time } of the keys pressed before the setting came; null once it has

  function showPill() {
    const body = document.body;
    if (!body) return;
    if (scanner && !printed && !pill) {
      // The style goes through the style object rather than the style attribute, which a
      // page's content security policy may refuse.
      pill = document.createElement('div');
      pill.style.cssText = PILL_STYLE;
      pill.textContent = 'Scanner mode: scan a label to look it up';
      pill.setAttribute('role', 'status');
      body.appendChild(pill);
      body.style.paddingBottom = pill.offsetHeight + 32 + 'px';
    } else if ((!scanner || printed) && pill) {
      pill.remove();
      pill = null;
      body.style.paddingBottom = '';
    }
  }

  function onKey(e) {
    if (!(scanner || early) || e.ctrlKey || e.metaKey || e.altKey || passed(e)) return;
    if (MODIFIER_ALONE.has(e.key)) return;
    if (!scanner) {
      early.push({ key: e.key, time: e.timeStamp });
      if (early.length > EARLY_KEYS) early.shift();
      return;
    }
    const r = wedge.feed({ key: e.key, time: e.timeStamp });
    if (r.swallow) {
      e.preventDefault();
      // Also keeps the key from the page's own capture listeners on the window.
      e.stopImmediatePropagation();
    }
    if (r.code !== null) onCode(r.code);
  }

  window.addEventListener('keydown', onKey, true);
  // Read-only and frozen: the menu's script calls window.__vlm.scanner(...), and a page script
  // that replaced it would break the menu item.
  Object.defineProperty(window, '__vlm', {
    value: Object.freeze({
      scanner(on) {
        scanner = on;
        early = null;
        wedge.reset();
        showPill();
      },
      // The shell prints the page between printing(true) and printing(false).
      printing(on) {
        printed = on === true;
        showPill();
        printing(printed);
      },
    }),
  });
  const settled = invoke('scanner_mode').then((on) => {
    const kept = early ?? []; // none once the menu has switched scanner mode itself
    window.__vlm.scanner(on === true);
    if (!scanner) return;
    for (const k of kept) {
      const r = wedge.feed(k);
      if (r.code !== null) onCode(r.code);
    }
  });
  return { showPill, settled };
}
