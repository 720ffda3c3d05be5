// A routed store site for the real-engine tests: every request of a browser context is answered
// here (no network), the built bridge.js runs as an init script after a fake shell entry point.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { distDir, site } from './browser.js';

export { site };
export const bridgePath = join(distDir, 'bridge.js');
export const bridgeSource = readFileSync(bridgePath, 'utf8');

// A store page with fields of every editable kind, and page listeners that record the keys the
// page sees: one on the document, and one in the capture phase on the window, registered after
// the bridge's.
export const storePage = `<!doctype html><html><head><meta charset="utf-8"><title>Store</title>
<script>
  window.seen = [];
  window.seenCapture = [];
  addEventListener('keydown', (e) => seenCapture.push(e.key), true);
  document.addEventListener('keydown', (e) => seen.push(e.key));
</script></head>
<body><h1>Store</h1><input id="search"><textarea id="notes"></textarea>
<div id="editor" contenteditable="true">x</div><select id="pick"><option>a</option></select>
<input id="box" type="checkbox"></body></html>`;

// The fake shell entry point, run in the page before the bridge. `answers` maps a command to
// { value } or { reject: message }, with `after` ms to answer later; every call is kept in
// velmoraShell.calls.
function fakeShell(answers) {
  const calls = [];
  window.velmoraShell = {
    calls,
    invoke(cmd, args) {
      calls.push(args === undefined ? [cmd] : [cmd, JSON.parse(JSON.stringify(args))]);
      const a = answers[cmd];
      const later = (fn) =>
        a?.after === undefined ? Promise.resolve().then(fn) : new Promise((resolve) => setTimeout(resolve, a.after)).then(fn);
      if (a && 'reject' in a) return later(() => Promise.reject(new Error(a.reject)));
      return later(() => (a ? a.value : null));
    },
  };
}

const json = (status, body) => ({ status, contentType: 'application/json', body: JSON.stringify(body) });
const html = (body, headers = {}) => ({ status: 200, contentType: 'text/html', headers, body });

// options:
//   shell   command answers (see fakeShell); null: no shell entry point
//   pages   full URL -> route answer (status, contentType, headers, body) for extra pages
//   api     endpoint ("device", "notices", "products") -> (request) => route answer
//   bridge  false: the fake shell only, no bridge
// Returns { context, requests } where requests records { url, method, headers, body }.
export async function storeContext(browser, options = {}) {
  const context = await browser.newContext();
  const requests = [];
  const api = {
    device: () => json(200, {}),
    notices: () => json(200, { data: [], latest: 1 }),
    products: () => json(200, { data: [], at: '2026-01-01T00:00:00Z' }),
    ...options.api,
  };
  await context.route('**/*', async (route) => {
    const req = route.request();
    const url = new URL(req.url());
    requests.push({ url: req.url(), method: req.method(), headers: await req.allHeaders(), body: req.postData() });
    if (options.pages?.[req.url()]) return route.fulfill(options.pages[req.url()]);
    if (url.origin === site && url.pathname.startsWith('/api/desktop/')) {
      return route.fulfill(api[url.pathname.slice('/api/desktop/'.length)](req));
    }
    if (url.origin === site) return route.fulfill(html(storePage));
    return route.fulfill(html('<!doctype html><title>elsewhere</title><p>another site</p>'));
  });
  if (options.shell !== null) {
    await context.addInitScript(fakeShell, {
      scanner_mode: { value: false },
      app_version: { value: '1.0.0' },
      ...options.shell,
    });
  }
  if (options.bridge !== false) await context.addInitScript({ path: bridgePath });
  return { context, requests };
}

export const calls = (page) => page.evaluate(() => window.velmoraShell.calls);

// Keys sent through the browser's own input, each event with a time stamp of its own: 1 ms after
// the one before, plus what wait() adds. The page's event.timeStamp is then the time the key was
// given, however late a loaded machine delivers it, so a burst is a burst and a pause a pause.
const MODIFIER_BITS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
const NAMED_KEYS = {
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  Shift: { code: 'ShiftLeft', keyCode: 16 },
  Control: { code: 'ControlLeft', keyCode: 17 },
  Alt: { code: 'AltLeft', keyCode: 18 },
  Meta: { code: 'MetaLeft', keyCode: 91 },
};
const PUNCTUATION = { '-': ['Minus', 189], '.': ['Period', 190], '/': ['Slash', 191] };

function describeKey(key) {
  if (NAMED_KEYS[key]) return NAMED_KEYS[key];
  const upper = key.toUpperCase();
  if (/^[A-Z]$/.test(upper)) return { code: 'Key' + upper, keyCode: upper.charCodeAt(0), text: key };
  if (/^[0-9]$/.test(key)) return { code: 'Digit' + key, keyCode: key.charCodeAt(0), text: key };
  if (PUNCTUATION[key]) return { code: PUNCTUATION[key][0], keyCode: PUNCTUATION[key][1], text: key };
  throw new Error(`no key description for ${JSON.stringify(key)}`);
}

export async function stampedKeyboard(page) {
  const cdp = await page.context().newCDPSession(page);
  let time = Date.now();
  let modifiers = 0;
  const send = (type, key, { code, keyCode }, text) => {
    const timestamp = time / 1000;
    time += 1;
    return cdp.send('Input.dispatchKeyEvent', {
      type, key, code, text, unmodifiedText: text, modifiers, windowsVirtualKeyCode: keyCode, timestamp,
    });
  };
  return {
    async down(key) {
      const d = describeKey(key);
      modifiers |= MODIFIER_BITS[key] ?? 0;
      // As a keyboard does: with Ctrl, Alt or Meta held a key types no text.
      const text = modifiers & ~MODIFIER_BITS.Shift ? undefined : d.text;
      await send(text ? 'keyDown' : 'rawKeyDown', key, d, text);
    },
    async up(key) {
      modifiers &= ~(MODIFIER_BITS[key] ?? 0);
      await send('keyUp', key, describeKey(key));
    },
    async press(key) {
      await this.down(key);
      await this.up(key);
    },
    wait(ms) {
      time += ms;
    },
  };
}

// Types text as a keyboard-wedge scanner does: each capital as Shift down, the letter, Shift up,
// the keys a millisecond apart; `delay` ms more between characters (a person's pace).
export async function typeAsScanner(page, text, { enter = true, delay = 0 } = {}) {
  const keys = await stampedKeyboard(page);
  for (const ch of text) {
    if (/[A-Z]/.test(ch)) {
      await keys.down('Shift');
      await keys.press(ch);
      await keys.up('Shift');
    } else {
      await keys.press(ch);
    }
    keys.wait(delay);
  }
  if (enter) await keys.press('Enter');
}
