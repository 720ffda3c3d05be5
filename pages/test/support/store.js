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
// { value } or { reject: message }; every call is kept in velmoraShell.calls.
function fakeShell(answers) {
  const calls = [];
  window.velmoraShell = {
    calls,
    invoke(cmd, args) {
      calls.push(args === undefined ? [cmd] : [cmd, JSON.parse(JSON.stringify(args))]);
      const a = answers[cmd];
      if (a && 'reject' in a) return Promise.reject(new Error(a.reject));
      return Promise.resolve(a ? a.value : null);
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

// Types text as a keyboard-wedge scanner does: each capital as Shift down, the letter, Shift up;
// `delay` ms between characters (0: as fast as the browser takes them).
export async function typeAsScanner(page, text, { enter = true, delay = 0 } = {}) {
  for (const ch of text) {
    if (/[A-Z]/.test(ch)) {
      await page.keyboard.down('Shift');
      await page.keyboard.press(ch);
      await page.keyboard.up('Shift');
    } else {
      await page.keyboard.press(ch);
    }
    if (delay) await page.waitForTimeout(delay);
  }
  if (enter) await page.keyboard.press('Enter');
}
