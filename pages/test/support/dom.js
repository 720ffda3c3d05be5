// Runs the built bridge.js in jsdom, as the shell does: an inline script at the very start of a
// store page, before the body exists, with a fake shell entry point and a fake fetch.
import { JSDOM } from 'jsdom';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { distDir, site } from './browser.js';

export { site };
export const bridgeSource = readFileSync(join(distDir, 'bridge.js'), 'utf8');

// What crosses to the native side or the network, as plain data of this realm.
const plain = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

// A minimal fetch answer: status and a JSON (or raw text) body.
function answer(status, body) {
  const text = typeof body === 'string' ? body : JSON.stringify(body ?? null);
  return { ok: status >= 200 && status < 300, status, json: async () => JSON.parse(text) };
}

const defaultShell = {
  scanner_mode: () => false,
  app_version: () => '1.0.0',
};
const defaultRoutes = {
  device: () => [200, {}],
  notices: () => [200, { data: [], latest: 1 }],
  products: () => [200, { data: [], at: '2026-01-01T00:00:00Z' }],
};

// options:
//   path      the store page's path (and query)
//   shell     command name -> handler(args) returning the result or throwing; null: no shell
//   routes    endpoint ("device", "notices", "products") -> handler(url, init) returning
//             [status, body], or throwing for a network failure
//   storage   page-storage items present before the page loads; null: storage unusable
//   origin    the page's origin (default SITE)
//   inHead    extra script text run in the head right after the bridge
//   body      the body's markup
// Returns the window and the records: `calls` [cmd, args], `requests` {url, init},
// `log` (the start sequence as seen from outside).
export function loadBridge(options = {}) {
  const shell = options.shell === null ? null : { ...defaultShell, ...options.shell };
  const routes = { ...defaultRoutes, ...options.routes };
  const calls = [];
  const requests = [];
  const log = [];
  const html =
    '<!doctype html><html><head><script>' + bridgeSource + '</script>' +
    (options.inHead ? '<script>' + options.inHead + '</script>' : '') +
    '</head><body>' + (options.body ?? '<p>store page</p>') + '</body></html>';

  const dom = new JSDOM(html, {
    url: (options.origin ?? site) + (options.path ?? '/workspace'),
    runScripts: 'dangerously',
    beforeParse(window) {
      const vlm = () => ('__vlm' in window ? '+vlm' : '');
      for (const target of [window, window.document]) {
        const add = target.addEventListener.bind(target);
        target.addEventListener = (type, fn, opts) => {
          log.push(`listen ${type}${opts === true ? ' capture' : ''}${vlm()}`);
          add(type, fn, opts);
        };
      }
      for (const name of ['pushState', 'replaceState']) {
        const original = window.history[name];
        Object.defineProperty(window.history, name, {
          configurable: true,
          get: () => original,
          set(fn) {
            log.push(`wrap ${name}`);
            Object.defineProperty(window.history, name, { value: fn, writable: true, configurable: true });
          },
        });
      }
      if (shell) {
        window.velmoraShell = {
          invoke(cmd, args) {
            log.push(`invoke ${cmd}${vlm()}`);
            calls.push([cmd, plain(args)]);
            return new Promise((resolve) => resolve(shell[cmd](args)));
          },
        };
      }
      window.fetch = async (url, init) => {
        const u = new URL(url, window.location.href);
        requests.push({ url: u.href, init: plain(init) });
        log.push(`fetch ${u.pathname}`);
        const [status, body] = routes[u.pathname.replace('/api/desktop/', '')](u, init);
        return answer(status, body);
      };
      if (options.storage === null) {
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new window.DOMException('storage is disabled', 'SecurityError');
          },
        });
      } else {
        for (const [k, v] of Object.entries(options.storage ?? {})) window.localStorage.setItem(k, v);
      }
    },
  });
  open.add(dom.window);
  return { window: dom.window, dom, calls, requests, log };
}

// Closes every page loaded so far, which also cancels its timers.
const open = new Set();
export function closeAll() {
  for (const w of open) w.close();
  open.clear();
}

// Lets every pending promise chain of the page run to its end.
export async function settle() {
  for (let i = 0; i < 5; i++) await new Promise((r) => setImmediate(r));
}
