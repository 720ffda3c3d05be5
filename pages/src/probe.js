// The store probe of the local pages: whether the store answers at all, and a watch that goes on
// by itself once it does again.

const PROBE_TIMEOUT_MS = 6000;
// The time between two probes of a watching page's timer.
export const WATCH_INTERVAL_MS = 30000;

// Any response at all counts, even an error status: in "no-cors" mode it is opaque anyway.
export async function reachable() {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), PROBE_TIMEOUT_MS);
  try {
    await fetch(`${SITE}/robots.txt`, { mode: 'no-cors', cache: 'no-store', signal: abort.signal });
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

// Probes for a page that waits for the store; the page was opened because the store did not
// answer just now. probe() probes at once (a probe under way is shared) and calls back() when the
// store answers. Once watch() was called, a timer probes WATCH_INTERVAL_MS after the last probe
// started (or after the page opened), and the window's "online" event, which says the network
// came back, probes at once.
export function storeWatch(back) {
  let watching = false;
  let last = Date.now();
  let timer = 0;
  let running = null;

  function schedule() {
    clearTimeout(timer);
    if (running) return;
    timer = setTimeout(() => void probe(), Math.max(0, last + WATCH_INTERVAL_MS - Date.now()));
  }

  async function probe() {
    clearTimeout(timer);
    if (!running) {
      last = Date.now();
      running = reachable();
    }
    const shared = running;
    const ok = await shared;
    if (running === shared) {
      running = null;
      if (ok) back();
      else if (watching) schedule();
    }
    return ok;
  }

  function watch() {
    if (watching) return;
    watching = true;
    addEventListener('online', () => void probe());
    schedule();
  }

  return { probe, watch };
}
