// Served by the test store at /__t.js, and inlined in its generated store pages: what pages use
// to report back to the test.
'use strict';
{
  // Every report names its document and its place in that document's sequence, and is sent
  // only once the one before it has reached the store, so that the store records a page's
  // reports in the order the page made them. report() returns a promise of that arrival.
  const doc = Math.random().toString(36).slice(2);
  let seq = 0;
  let sent = Promise.resolve();
  const probe = (ev, data) => '/__probe?' + new URLSearchParams({
    ev, path: location.pathname, search: location.search, top: String(window === top),
    ...data, doc, seq: String(++seq) });

  window.report = (ev, data = {}) => {
    const url = probe(ev, data);
    sent = sent.then(() => fetch(url, { cache: 'no-store' })).then(() => {}, () => {});
    return sent;
  };

  // Leaving the page is reported too; a beacon outlives the page (and its number puts it
  // after the reports still on their way).
  addEventListener('pagehide', () => navigator.sendBeacon(probe('hide', {})));
}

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
