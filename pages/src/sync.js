// Store sync: saves opened products for offline use, keeps the recent list, registers the
// device with the store and polls it for notices. Runs only where the bridge is installed.
const POLL_MS = 60000;
const K = {
  device: 'vlm.desktop.id',
  after: 'vlm.desktop.after',
  recent: 'vlm.desktop.recent',
};
const DEVICE_ID = /^desktop:[0-9a-f-]{36}$/;

const PRODUCT_PATH = /^\/products\/([a-z0-9-]{1,120})\/?$/;

// The slug of a product page's path, or null for any other path.
export function productSlug(path) {
  const m = PRODUCT_PATH.exec(path);
  return m ? m[1] : null;
}

// A new most-recent-first list: slug in front, no duplicate of it, at most max entries.
export function remember(list, slug, max = 20) {
  return [slug, ...list.filter((s) => s !== slug)].slice(0, max);
}

// Requests go to SITE itself rather than relative to the document, whose base address a
// <base> element could point elsewhere. Query values are inserted as they are: slugs are
// [a-z0-9-] by construction and the cursor is the store's own value sent back to it.
const api = (path) => SITE + '/api/desktop/' + path;

// invoke: the page command wrapper; store: the guarded page-storage wrapper.
export function storeSync(invoke, store) {
  let lastPath = '';

  async function saveProduct() {
    const slug = productSlug(location.pathname);
    if (slug === null) return;
    const recent = JSON.parse(store.get(K.recent) ?? '[]');
    if (!Array.isArray(recent)) throw new TypeError('recent list is not an array');
    store.set(K.recent, JSON.stringify(remember(recent, slug)));

    const res = await fetch(api('products?slugs=' + slug), { cache: 'no-store' });
    if (!res.ok) return;
    const { data, at } = await res.json();
    if (Array.isArray(data) && data.length > 0) await invoke('cache_products', { items: data, at });
  }

  function onPath() {
    const path = location.pathname;
    if (path === lastPath) return;
    lastPath = path;
    saveProduct().catch(() => {});
  }

  // Sees the single-page application's own navigations: both history methods are wrapped
  // once, and the path check runs after the page's code of the same turn.
  function watchHistory() {
    for (const name of ['pushState', 'replaceState']) {
      const original = history[name].bind(history);
      history[name] = function (...args) {
        original(...args);
        queueMicrotask(onPath);
      };
    }
    window.addEventListener('popstate', onPath);
  }

  function deviceId() {
    let id = store.get(K.device);
    if (id === null || !DEVICE_ID.test(id)) {
      id = 'desktop:' + crypto.randomUUID();
      store.set(K.device, id);
    }
    return id;
  }

  async function register(version) {
    const res = await fetch(api('device'), {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ id: deviceId(), version }),
    });
    return res.ok;
  }

  // Whether polling goes on.
  async function poll() {
    const after = store.get(K.after);
    const query = after ? '?after=' + after : '';
    const res = await fetch(api('notices' + query), { cache: 'no-store' });
    if (!res.ok) return res.status !== 401;
    const { data, latest } = await res.json();
    for (const n of data) await invoke('notify', { title: n.title, body: n.body });
    store.set(K.after, String(latest));
    return true;
  }

  // One chain of polls: the next is scheduled only after the previous one has finished.
  async function pollChain() {
    const more = await poll().catch(() => true);
    if (more) setTimeout(pollChain, POLL_MS);
  }

  async function start() {
    const answer = await invoke('app_version');
    const version = answer === null || answer === undefined ? '0' : String(answer);
    if (!(await register(version))) return;
    await pollChain();
  }

  return { onPath, watchHistory, start: () => start().catch(() => {}) };
}
