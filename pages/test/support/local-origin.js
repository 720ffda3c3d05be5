// Serves the built local pages (the offline page, the error page) in chromium the way the program does: from one local origin,
// with the program's content security policy header (script hash sources included), a fake
// page-command entry point answered from node, and the store site routed so that no request
// leaves the browser.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { distDir, site } from './browser.js';

export const LOCAL = 'http://velmora.localhost';

const types = { html: 'text/html', css: 'text/css', js: 'text/javascript' };
const assets = ['index.html', 'offline.css', 'offline.js', 'bridge.js', 'error.html', 'error.js'];

const hashSource = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;

// The built assets and the header the program sends with its HTML pages.
export function loadAssets() {
  const files = new Map(assets.map((name) => [`/${name}`, readFileSync(join(distDir, name))]));
  const csp =
    "default-src 'self'; " +
    `script-src 'self' ${hashSource(files.get('/bridge.js'))} ${hashSource(files.get('/offline.js'))}; ` +
    "style-src 'self'; img-src 'self' data:; " +
    `connect-src 'self' ${site}`;
  return { files, csp };
}

export const emptyCatalog = { at: '', items: [] };

// Opens a browser context in which LOCAL serves the page and `site` is a routed store.
//   catalog     what cached_products answers (an Error: the call rejects; null: no entry point)
//   scanner     what scanner_mode answers: the stored scanner mode
//   store       (route, request) => answers a request to the store; by default the store is down
//   context     extra browser-context options (colorScheme, timezoneId, viewport…)
// Returns { context, page, calls, scannerAsked, storeRequests, csp, fetches(), violations(),
// setStore(fn), close() }; calls lists the page commands called but scanner_mode, which every
// page asks once at its start (scannerAsked() counts those); fetches() lists the page's fetch
// calls with their mode and cache mode.
export async function openOffline(browser, { catalog = emptyCatalog, scanner = false, store, context: options = {} } = {}) {
  const { files, csp } = loadAssets();
  const context = await browser.newContext({ viewport: { width: 1280, height: 840 }, ...options });
  const calls = [];
  let scannerAsked = 0;
  const storeRequests = [];
  let answer = store ?? ((route) => route.abort('internetdisconnected'));

  await context.route(`${LOCAL}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    const name = files.has(path) ? path : '/index.html';
    const headers = { 'content-type': types[name.split('.').pop()], 'cache-control': 'no-store' };
    if (name.endsWith('.html')) headers['content-security-policy'] = csp;
    return route.fulfill({ status: 200, headers, body: files.get(name) });
  });
  await context.route(`${site}/**`, (route, request) => {
    storeRequests.push(request.url());
    return answer(route, request);
  });

  if (catalog !== null) {
    await context.exposeFunction('__velmoraInvoke', (cmd, args) => {
      if (cmd === 'scanner_mode') {
        scannerAsked += 1;
        return scanner;
      }
      calls.push({ cmd, args });
      if (cmd !== 'cached_products') throw new Error(`unexpected command ${cmd}`);
      if (catalog instanceof Error) throw catalog;
      return structuredClone(catalog);
    });
    await context.addInitScript(() => {
      window.velmoraShell = { invoke: (cmd, args) => window.__velmoraInvoke(cmd, args) };
    });
  }
  await context.addInitScript(() => {
    window.__violations = [];
    window.__fetches = [];
    const fetch = window.fetch;
    window.fetch = (input, init) => {
      const request = new Request(input, init);
      window.__fetches.push({ url: request.url, mode: request.mode, cache: request.cache });
      return fetch(input, init);
    };
    document.addEventListener('securitypolicyviolation', (e) =>
      window.__violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI, policy: e.originalPolicy }),
    );
  });

  const page = await context.newPage();
  return {
    context,
    page,
    calls,
    scannerAsked: () => scannerAsked,
    storeRequests,
    csp,
    setStore(fn) {
      answer = fn;
    },
    fetches: () => page.evaluate(() => window.__fetches),
    violations: () => page.evaluate(() => window.__violations),
    close: () => context.close(),
  };
}

// A store answer for routed requests: robots.txt with the given status, the workspace page.
export function storeAnswering(status = 200) {
  return (route, request) => {
    const path = new URL(request.url()).pathname;
    if (path === '/workspace') {
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>Workspace</title>' });
    }
    return route.fulfill({ status, contentType: 'text/plain', body: 'User-agent: *\n' });
  };
}

// A store that takes requests and never answers them; `arrived` resolves with the first
// request's route, which the test may still abort.
export function storeHanging() {
  let arrive;
  const arrived = new Promise((resolve) => (arrive = resolve));
  return { answer: (route) => arrive(route), arrived };
}
