// Served by the test store at /__t.js: what pages written for one test use to report back.
'use strict';
window.report = (ev, data = {}) => fetch('/__probe?' + new URLSearchParams({
  ev, path: location.pathname, search: location.search, top: String(window === top),
  ...data }), { cache: 'no-store' }).catch(() => {});

// Reports where the element with this id is, so that the test can click it for real.
window.reportTarget = (id) => addEventListener('load', () => {
  const r = document.getElementById(id).getBoundingClientRect();
  report('target', { id, x: String(Math.round(r.left + r.width / 2)),
    y: String(Math.round(r.top + r.height / 2)),
    width: String(innerWidth), height: String(innerHeight) });
});

// Calls one page command through the shell's entry point and describes the outcome.
window.tryCommand = async (cmd, args, shell = window.velmoraShell) => {
  if (!shell || typeof shell.invoke !== 'function') return { cmd, outcome: 'absent' };
  try {
    return { cmd, outcome: 'ok', value: JSON.stringify(await shell.invoke(cmd, args)) };
  } catch (e) {
    return { cmd, outcome: 'refused', error: String((e && e.message) || e) };
  }
};

// Leaving the page is reported too; a beacon outlives the page.
addEventListener('pagehide', () => navigator.sendBeacon('/__probe?' + new URLSearchParams({
  ev: 'hide', path: location.pathname, top: String(window === top) })));
