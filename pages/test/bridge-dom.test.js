// The built bridge.js in jsdom: start sequence, pill, banner, key handling with controlled
// time stamps, and the store sync against a fake shell and a fake store API.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { loadBridge, settle, closeAll, site, bridgeSource } from './support/dom.js';

// Background failures must be swallowed: node's test runner fails a test in which a
// rejection is left unhandled.
afterEach(closeAll);

const K = { device: 'vlm.desktop.id', after: 'vlm.desktop.after', recent: 'vlm.desktop.recent' };
const pills = (w) => w.document.querySelectorAll('[role=status]');
const banners = (w) => w.document.querySelectorAll('[role=alert]');
const paths = (requests) => requests.map((r) => new URL(r.url).pathname + new URL(r.url).search);

// ---------------------------------------------------------------- start sequence

test('start sequence: listener, global, scanner mode, history, offline, then ready at DOMContentLoaded', async () => {
  const { log } = loadBridge({ path: '/products/usb-c-port' });
  await settle();
  assert.deepEqual(log, [
    'listen keydown capture',
    'invoke scanner_mode+vlm',
    'wrap pushState',
    'wrap replaceState',
    'listen popstate+vlm',
    'listen offline+vlm',
    'listen online+vlm',
    'listen DOMContentLoaded+vlm',
    'fetch /api/desktop/products',
    'invoke app_version+vlm',
    'fetch /api/desktop/device',
    'fetch /api/desktop/notices',
  ]);
});

test('start sequence: a document already loaded runs the ready step at once', async () => {
  const page = loadBridge({ origin: 'https://elsewhere.test' }); // bridge inert at first load
  await settle();
  page.dom.reconfigure({ url: site + '/products/usb-c-port' });
  page.log.length = 0;
  page.window.eval(bridgeSource);
  assert.ok(page.log.includes('fetch /api/desktop/products'), page.log.join(', '));
  assert.ok(!page.log.some((l) => l.startsWith('listen DOMContentLoaded')));
  await settle();
});

const inert = [
  { name: 'another origin', origin: 'https://other.test' },
  { name: 'the store host over http', origin: site.replace('https:', 'http:') },
  { name: 'a subdomain of the store', origin: site.replace('https://', 'https://www.') },
];
for (const c of inert) {
  test(`guard: ${c.name} gets nothing`, async () => {
    const { window, log, calls, requests } = loadBridge({ origin: c.origin, shell: { scanner_mode: () => true } });
    await settle();
    window.dispatchEvent(new window.Event('offline'));
    assert.equal('__vlm' in window, false);
    assert.deepEqual([log, calls, requests], [[], [], []]);
    assert.equal(banners(window).length, 0);
  });
}

test('guard: a second run on the same page changes nothing', async () => {
  const page = loadBridge({ path: '/products/usb-c-port', shell: { scanner_mode: () => true } });
  await settle();
  const before = { log: [...page.log], vlm: page.window.__vlm, push: page.window.history.pushState };
  page.window.eval(bridgeSource);
  await settle();
  assert.deepEqual(page.log, before.log);
  assert.equal(page.window.__vlm, before.vlm);
  assert.equal(page.window.history.pushState, before.push);
  assert.equal(pills(page.window).length, 1);
});

// ---------------------------------------------------------------- scanner mode and the pill

const answers = [
  { name: 'true', value: true, on: true },
  { name: 'false', value: false, on: false },
  { name: 'null', value: null, on: false },
  { name: 'the text "true"', value: 'true', on: false },
  { name: 'the number 1', value: 1, on: false },
];
for (const c of answers) {
  test(`scanner_mode answering ${c.name}: pill ${c.on ? 'shown' : 'absent'}`, async () => {
    const { window } = loadBridge({ shell: { scanner_mode: () => c.value } });
    await settle();
    assert.equal(pills(window).length, c.on ? 1 : 0);
  });
}

test('scanner_mode answering after the ready step still shows the pill', async () => {
  let answer;
  const { window } = loadBridge({ shell: { scanner_mode: () => new Promise((r) => (answer = r)) } });
  await settle();
  assert.equal(window.document.readyState, 'complete');
  assert.equal(pills(window).length, 0);
  answer(true);
  await settle();
  assert.equal(pills(window).length, 1);
});

test('outside the shell scanner mode stays off', async () => {
  const { window } = loadBridge({ shell: null });
  await settle();
  assert.equal(pills(window).length, 0);
});

test('pill: on twice shows one, with its text, role and style, and pads the body', async () => {
  const { window } = loadBridge();
  await settle();
  window.__vlm.scanner(true);
  window.__vlm.scanner(true);
  const all = pills(window);
  assert.equal(all.length, 1);
  const pill = all[0];
  assert.equal(pill.tagName, 'DIV');
  assert.equal(pill.textContent, 'Scanner mode: scan a label to look it up');
  assert.equal(pill, window.document.body.lastElementChild);
  const s = pill.style;
  assert.deepEqual(
    [s.position, s.left, s.bottom, s.zIndex, s.padding, s.borderRadius, s.backgroundColor, s.color, s.border],
    ['fixed', '16px', '16px', '2147483647', '8px 12px', '8px', 'rgb(23, 24, 27)', 'rgb(255, 255, 255)', '1px solid rgb(91, 140, 255)'],
  );
  // jsdom lays nothing out: the rendered height is 0 here (the engine test measures it)
  assert.equal(window.document.body.style.paddingBottom, '32px');
});

test('pill: off removes it and clears the bottom padding, also one the page had set', async () => {
  const { window } = loadBridge({ shell: { scanner_mode: () => true } });
  await settle();
  window.document.body.style.paddingBottom = '7px';
  window.__vlm.scanner(false);
  assert.equal(pills(window).length, 0);
  assert.equal(window.document.body.style.paddingBottom, '');
  window.__vlm.scanner(false);
  assert.equal(window.document.body.getAttribute('style'), '');
});

test('printing: the pill and the banner go with their room while the page is printed, and come back', async () => {
  const { window } = loadBridge({ shell: { scanner_mode: () => true } });
  await settle();
  const body = window.document.body;
  body.style.paddingTop = '10px';
  Object.defineProperty(window.navigator, 'onLine', { configurable: true, get: () => false });
  window.dispatchEvent(new window.Event('offline'));
  assert.deepEqual([pills(window).length, banners(window).length], [1, 1]);
  window.__vlm.printing(true);
  assert.deepEqual([pills(window).length, banners(window).length], [0, 0]);
  assert.deepEqual([body.style.paddingTop, body.style.paddingBottom], ['10px', '']);
  window.dispatchEvent(new window.Event('offline'));   // the network goes while printing
  window.__vlm.scanner(true);
  assert.deepEqual([pills(window).length, banners(window).length], [0, 0]);
  window.__vlm.printing(false);
  assert.deepEqual([pills(window).length, banners(window).length], [1, 1]);
});

test('printing online and without scanner mode changes nothing', async () => {
  const { window } = loadBridge();
  await settle();
  window.__vlm.printing(true);
  window.__vlm.printing(false);
  assert.deepEqual([pills(window).length, banners(window).length], [0, 0]);
  assert.equal(window.document.body.getAttribute('style'), null);
});

test('the global is two frozen methods and cannot be replaced by the page', async () => {
  const { window } = loadBridge();
  await settle();
  assert.deepEqual(Object.keys(window.__vlm), ['scanner', 'printing']);
  assert.throws(() => window.eval('"use strict"; window.__vlm = {}'));
  assert.throws(() => window.eval('"use strict"; window.__vlm.scanner = () => {}'));
});

// ---------------------------------------------------------------- keys with controlled time stamps

// Dispatches keydowns on `target` at the given times; returns which were withheld.
function press(window, keys, target = window.document.body) {
  return keys.map(([key, time, mods = {}]) => {
    const e = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
    Object.defineProperty(e, 'timeStamp', { value: time });
    target.dispatchEvent(e);
    return e.defaultPrevented;
  });
}
const typed = (text, from, gap = 5) => [...text].map((k, i) => [k, from + i * gap]);

test('keys: switching scanner mode discards a half-read burst', async () => {
  const { window } = loadBridge({ shell: { scanner_mode: () => true } });
  await settle();
  press(window, typed('AB1', 1000));
  window.__vlm.scanner(true);
  // one more fast character and Enter: the burst "AB12" would be a scan without the reset
  const withheld = press(window, [['2', 1015], ['Enter', 1020]]);
  assert.deepEqual(withheld, [false, false]);
  assert.equal(window.location.pathname, '/workspace');
});

// A scanner types a capital as Shift and the letter; with Caps Lock it toggles the lock first.
// Either modifier alone is neither fed (it would break the burst) nor withheld.
for (const modifier of ['Shift', 'CapsLock']) {
  test(`keys: ${modifier} presses inside a burst keep it one burst and reach the page`, async () => {
    const { window } = loadBridge({ shell: { scanner_mode: () => true } });
    await settle();
    const seen = [];
    window.document.addEventListener('keydown', (e) => seen.push(e.key));
    const keys = [['8', 0], [modifier, 4], ['K', 6], ['-', 10], ['2', 14], ['2', 18], ['.', 22], [modifier, 26], ['A', 28]];
    const withheld = press(window, keys.map(([k, t]) => [k, 1000 + t, { shiftKey: modifier === 'Shift' && /[A-Z]|Shift/.test(k) }]));
    assert.deepEqual(withheld, [false, false, false, false, true, true, true, false, true]);
    assert.deepEqual(seen, ['8', modifier, 'K', '-', modifier]);
  });
}

const ignored = [
  { name: 'scanner mode off', on: false, mods: {} },
  { name: 'Ctrl held', on: true, mods: { ctrlKey: true } },
  { name: 'Alt held', on: true, mods: { altKey: true } },
  { name: 'Meta held', on: true, mods: { metaKey: true } },
  { name: 'an input', on: true, mods: {}, target: 'input' },
  { name: 'a checkbox input', on: true, mods: {}, target: 'input[type=checkbox]' },
  { name: 'a text area', on: true, mods: {}, target: 'textarea' },
  { name: 'a select', on: true, mods: {}, target: 'select' },
];
for (const c of ignored) {
  test(`keys: ${c.name}: nothing fed, nothing withheld`, async () => {
    const { window } = loadBridge({
      shell: { scanner_mode: () => c.on },
      body: '<input><input type=checkbox><textarea></textarea><select><option>a</option></select>',
    });
    await settle();
    const target = c.target ? window.document.querySelector(c.target) : window.document.body;
    const burstKeys = typed('AB12', 1000).map(([k, t]) => [k, t, c.mods]);
    assert.deepEqual(press(window, burstKeys, target), [false, false, false, false]);
    // the detector was not fed: an unmodified fast Enter on the body finds it empty
    assert.deepEqual(press(window, [['Enter', 1025]]), [false]);
    assert.equal(window.location.pathname, '/workspace');
  });
}

// ---------------------------------------------------------------- offline banner

test('banner: offline shows one, online removes it', async () => {
  const { window } = loadBridge();
  await settle();
  window.dispatchEvent(new window.Event('offline'));
  window.dispatchEvent(new window.Event('offline'));
  const all = banners(window);
  assert.equal(all.length, 1);
  const banner = all[0];
  assert.equal(banner, window.document.body.lastElementChild);
  assert.equal(banner.firstChild.nodeValue, 'You are offline. ');
  const button = banner.querySelector('button');
  assert.deepEqual([button.type, button.textContent], ['button', 'Open the saved catalog']);
  assert.deepEqual([banner.style.position, banner.style.zIndex, banner.style.display], ['fixed', '2147483647', 'flex']);
  assert.deepEqual([button.style.minHeight, button.style.cursor], ['44px', 'pointer']);
  window.dispatchEvent(new window.Event('online'));
  assert.equal(banners(window).length, 0);
  window.dispatchEvent(new window.Event('offline'));
  assert.equal(banners(window).length, 1);
});

test('banner: it lies over the page, which keeps its place and its padding', async () => {
  const { window } = loadBridge({
    inHead: 'document.head.append(Object.assign(document.createElement("style"), ' +
      '{ textContent: "body { padding-top: 10px }" }))',
  });
  await settle();
  const body = window.document.body;
  body.style.paddingBottom = '7px';
  window.dispatchEvent(new window.Event('offline'));
  assert.equal(banners(window).length, 1);
  window.dispatchEvent(new window.Event('resize'));
  assert.deepEqual([body.style.paddingTop, body.style.paddingBottom], ['', '7px']);
  assert.equal(window.getComputedStyle(body).paddingTop, '10px');
  window.dispatchEvent(new window.Event('online'));
  assert.deepEqual([body.style.paddingTop, body.style.paddingBottom], ['', '7px']);
});

test('banner: an offline event before the body exists shows none; a later one does', async () => {
  const { window } = loadBridge({ inHead: 'dispatchEvent(new Event("offline"))' });
  await settle();
  assert.equal(banners(window).length, 0);
  window.dispatchEvent(new window.Event('offline'));
  assert.equal(banners(window).length, 1);
});

const clicks = [
  { name: 'in the shell the button opens the saved catalog', shell: {}, want: [['open_offline', undefined]] },
  { name: 'a refused open_offline is dropped silently', shell: { open_offline: () => Promise.reject(new Error('no')) }, want: [['open_offline', undefined]] },
  { name: 'outside the shell the button does nothing', shell: null, want: [] },
];
for (const c of clicks) {
  test(`banner: ${c.name}`, async () => {
    const { window, calls } = loadBridge({ shell: c.shell && { open_offline: () => null, ...c.shell } });
    await settle();
    calls.length = 0;
    window.dispatchEvent(new window.Event('offline'));
    banners(window)[0].querySelector('button').click();
    await settle();
    assert.deepEqual(calls, c.want);
  });
}

// ---------------------------------------------------------------- product saves and the recent list

const products = [{ slug: 'usb-c-port', name: 'USB-C port', category: 'ports', variants: [] }];
const saves = [
  {
    name: 'products in the answer are cached with their time stamp',
    route: () => [200, { data: products, at: '2026-03-01T10:00:00Z' }],
    want: [['cache_products', { items: products, at: '2026-03-01T10:00:00Z' }]],
  },
  { name: 'an empty data calls no command', route: () => [200, { data: [], at: 'x' }], want: [] },
  { name: 'a data that is no array calls no command', route: () => [200, { data: { 0: 1, length: 1 }, at: 'x' }], want: [] },
  { name: 'a failure status calls no command', route: () => [503, { data: products, at: 'x' }], want: [] },
  { name: 'an answer that is not JSON is dropped', route: () => [200, '<html>'], want: [] },
  {
    name: 'a network failure is dropped',
    route: () => {
      throw new TypeError('Failed to fetch');
    },
    want: [],
  },
  {
    name: 'a refused cache_products is dropped',
    route: () => [200, { data: products, at: 'x' }],
    shell: { cache_products: () => Promise.reject(new Error('too many products')) },
    want: [['cache_products', { items: products, at: 'x' }]],
  },
];
for (const c of saves) {
  test(`save: ${c.name}`, async () => {
    const { calls, requests, window } = loadBridge({
      path: '/products/usb-c-port/',
      routes: { products: c.route },
      shell: { cache_products: () => null, ...c.shell },
    });
    await settle();
    const req = requests.find((r) => r.url.includes('/products'));
    assert.equal(req.url, site + '/api/desktop/products?slugs=usb-c-port');
    assert.deepEqual(req.init, { cache: 'no-store' }, 'no-store, default credentials');
    assert.deepEqual(calls.filter(([cmd]) => cmd === 'cache_products'), c.want);
    assert.equal(window.localStorage.getItem(K.recent), '["usb-c-port"]');
  });
}

// Each case: stored recent list, then the page's navigations; the products requested and the
// recent list afterwards.
const many = Array.from({ length: 21 }, (_, i) => `/products/p${i + 1}`);
const visits = [
  {
    name: 'first visit is recorded',
    go: [],
    fetched: ['usb-c-port'],
    recent: ['usb-c-port'],
  },
  {
    name: 'reopening a listed product moves it to the front',
    stored: '["a","usb-c-port","b"]',
    go: [],
    fetched: ['usb-c-port'],
    recent: ['usb-c-port', 'a', 'b'],
  },
  {
    name: 'a 21st product drops the oldest',
    go: many.slice(1),
    fetched: ['usb-c-port', ...many.slice(1).map((p) => p.slice(10))],
    recent: many.slice(1).map((p) => p.slice(10)).reverse(),
  },
  {
    name: 'a change of query or fragment only saves nothing',
    go: [['pushState', '/products/usb-c-port?tab=specs'], ['pushState', '/products/usb-c-port#reviews']],
    fetched: ['usb-c-port'],
    recent: ['usb-c-port'],
  },
  {
    name: 'replaceState to the same path saves nothing',
    go: [['replaceState', '/products/usb-c-port']],
    fetched: ['usb-c-port'],
    recent: ['usb-c-port'],
  },
  {
    name: 'a page that is no product saves nothing, going back to one saves again',
    go: [['pushState', '/cart'], ['pushState', '/products/usb-c-port']],
    fetched: ['usb-c-port', 'usb-c-port'],
    recent: ['usb-c-port'],
  },
  {
    name: 'two navigations in one turn: the check runs after both and sees the last',
    go: [['both', '/products/b', '/products/c']],
    fetched: ['usb-c-port', 'c'],
    recent: ['c', 'usb-c-port'],
  },
  {
    name: 'a stored recent list that is no array stops the save before the request',
    stored: '{"usb-c-port":1}',
    go: [['pushState', '/products/b']],
    fetched: [],
    recent: { raw: '{"usb-c-port":1}' },
  },
];
for (const c of visits) {
  test(`recent: ${c.name}`, async () => {
    const { window, requests } = loadBridge({
      path: '/products/usb-c-port',
      storage: c.stored ? { [K.recent]: c.stored } : {},
      routes: { products: () => [200, { data: [], at: 'x' }] },
    });
    await settle();
    for (const step of c.go) {
      const [how, ...urls] = Array.isArray(step) ? step : ['pushState', step];
      if (how === 'both') {
        window.history.pushState(null, '', urls[0]);
        window.history.replaceState(null, '', urls[1]);
      } else {
        window.history[how](null, '', urls[0]);
      }
      await settle();
    }
    const fetched = requests.filter((r) => r.url.includes('products?')).map((r) => new URL(r.url).searchParams.get('slugs'));
    assert.deepEqual(fetched, c.fetched);
    const stored = window.localStorage.getItem(K.recent);
    if (c.recent.raw) assert.equal(stored, c.recent.raw);
    else assert.deepEqual(JSON.parse(stored), c.recent);
  });
}

test('history: the wrapped methods pass on every argument', async () => {
  const { window } = loadBridge();
  await settle();
  window.history.pushState({ step: 1 }, '', '/products/a?x=1#top');
  assert.deepEqual([window.history.state, window.location.href], [{ step: 1 }, site + '/products/a?x=1#top']);
  window.history.replaceState({ step: 2 }, '', '/cart');
  assert.deepEqual([window.history.state, window.location.href], [{ step: 2 }, site + '/cart']);
});

test('recent: going back in history runs the path check at popstate', async () => {
  const { window, requests } = loadBridge({ path: '/products/a' });
  await settle();
  window.history.pushState(null, '', '/products/b');
  await settle();
  window.history.back();
  await new Promise((r) => setTimeout(r, 20));
  await settle();
  const fetched = requests.filter((r) => r.url.includes('products?')).map((r) => new URL(r.url).searchParams.get('slugs'));
  assert.deepEqual(fetched, ['a', 'b', 'a']);
});

// ---------------------------------------------------------------- device registration

const uuid = 'f47ac10b-58cc-4372-a567-0e02b2c3d479';
const ids = [
  { name: 'none stored: a new one is made and kept', stored: undefined, kept: false },
  { name: 'a valid one is kept', stored: `desktop:${uuid}`, kept: true },
  { name: 'upper-case digits are replaced', stored: `desktop:${uuid.toUpperCase()}`, kept: false },
  { name: '"desktop:" and 36 hyphens is accepted', stored: 'desktop:' + '-'.repeat(36), kept: true },
  { name: 'a 35-character one is replaced', stored: `desktop:${uuid.slice(1)}`, kept: false },
  { name: 'another prefix is replaced', stored: `device:${uuid}`, kept: false },
  { name: 'trailing text is replaced', stored: `desktop:${uuid}\n`, kept: false },
];
for (const c of ids) {
  test(`device id: ${c.name}`, async () => {
    const { requests, window } = loadBridge({ storage: c.stored === undefined ? {} : { [K.device]: c.stored } });
    await settle();
    const reg = requests.find((r) => r.url.endsWith('/device'));
    assert.equal(reg.url, site + '/api/desktop/device');
    assert.deepEqual(
      { method: reg.init.method, headers: reg.init.headers, credentials: reg.init.credentials },
      { method: 'POST', headers: { 'content-type': 'application/json' }, credentials: undefined },
      'a JSON POST in the default credentials mode',
    );
    const id = JSON.parse(reg.init.body).id;
    assert.equal(reg.init.body, `{"id":"${id}","version":"1.0.0"}`);
    if (c.kept) assert.equal(id, c.stored);
    else assert.match(id, /^desktop:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(window.localStorage.getItem(K.device), id);
  });
}

test('device id: with storage unusable every page load makes a new one', async () => {
  const sent = [];
  for (let i = 0; i < 2; i++) {
    const { requests } = loadBridge({ storage: null });
    await settle();
    sent.push(JSON.parse(requests.find((r) => r.url.endsWith('/device')).init.body).id);
  }
  assert.notEqual(sent[0], sent[1]);
});

const versions = [
  { name: 'the shell version is sent', shell: {}, want: '"version":"1.0.0"' },
  { name: 'outside the shell the version is "0"', shell: null, want: '"version":"0"' },
];
for (const c of versions) {
  test(`register: ${c.name}`, async () => {
    const { requests } = loadBridge({ shell: c.shell });
    await settle();
    assert.ok(requests.find((r) => r.url.endsWith('/device')).init.body.endsWith(c.want + '}'));
  });
}

// ---------------------------------------------------------------- notice polling (mock timers)

const MIN = 60000;
function noticesOf(requests) {
  return paths(requests).filter((p) => p.startsWith('/api/desktop/notices'));
}
async function tick(t, ms) {
  t.mock.timers.tick(ms);
  await settle();
}

test('poll: first without a cursor, then ?after= the stored latest, 60000 ms after', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let latest = 42;
  const { requests, window } = loadBridge({ routes: { notices: () => [200, { data: [], latest: latest++ }] } });
  await settle();
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices']);
  assert.equal(window.localStorage.getItem(K.after), '42');
  await tick(t, MIN - 1);
  assert.equal(noticesOf(requests).length, 1);
  await tick(t, 1);
  await tick(t, MIN);
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices', '/api/desktop/notices?after=42', '/api/desktop/notices?after=43']);
  assert.deepEqual(requests.find((r) => r.url.includes('notices')).init, { cache: 'no-store' });
});

test('poll: each notice is shown in order, with its title and body only', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const data = [
    { title: 'Order shipped', body: 'Order 1001 is on its way', id: 7 },
    { title: 'Back in stock', body: 'USB-C port' },
  ];
  const { calls, window } = loadBridge({ routes: { notices: () => [200, { data, latest: 'c-9' }] }, shell: { notify: () => null } });
  await settle();
  assert.deepEqual(calls.filter(([c]) => c === 'notify'), [
    ['notify', { title: 'Order shipped', body: 'Order 1001 is on its way' }],
    ['notify', { title: 'Back in stock', body: 'USB-C port' }],
  ]);
  assert.equal(window.localStorage.getItem(K.after), 'c-9');
});

test('poll: a stored cursor is sent as it is', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { requests } = loadBridge({ storage: { [K.after]: '2026-01-01T00:00:00Z' } });
  await settle();
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices?after=2026-01-01T00:00:00Z']);
});

test('poll: an empty stored cursor sends no query', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { requests } = loadBridge({ storage: { [K.after]: '' } });
  await settle();
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices']);
});

// Each case: the first poll's answer; whether a second poll follows 60000 ms later.
const outcomes = [
  { name: '401 stops polling', first: () => [401, {}], again: false },
  { name: '403 polls again', first: () => [403, {}], again: true },
  { name: '500 polls again', first: () => [500, {}], again: true },
  { name: 'an answer that is not JSON polls again', first: () => [200, 'oops'], again: true },
  { name: 'an answer without data polls again', first: () => [200, { latest: 3 }], again: true },
  {
    name: 'a network failure polls again',
    first: () => {
      throw new TypeError('Failed to fetch');
    },
    again: true,
  },
];
for (const c of outcomes) {
  test(`poll: ${c.name}`, async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    let n = 0;
    const { requests, window } = loadBridge({
      routes: { notices: (...a) => (n++ === 0 ? c.first(...a) : [200, { data: [], latest: 5 }]) },
    });
    await settle();
    await tick(t, MIN);
    await tick(t, MIN);
    assert.equal(noticesOf(requests).length, c.again ? 3 : 1);
    assert.equal(window.localStorage.getItem(K.after), c.again ? '5' : null);
  });
}

test('poll: a failing notify leaves the cursor, so the same notices come again', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const data = [{ title: 'a', body: '1' }, { title: 'b', body: '2' }];
  let fails = 1;
  const { calls, requests, window } = loadBridge({
    storage: { [K.after]: '10' },
    routes: { notices: () => [200, { data, latest: 12 }] },
    shell: {
      notify: ({ title }) => {
        if (title === 'b' && fails-- > 0) throw new Error('notification refused');
        return null;
      },
    },
  });
  await settle();
  assert.equal(window.localStorage.getItem(K.after), '10');
  await tick(t, MIN);
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices?after=10', '/api/desktop/notices?after=10']);
  assert.deepEqual(calls.filter(([c]) => c === 'notify').map(([, a]) => a.title), ['a', 'b', 'a', 'b']);
  assert.equal(window.localStorage.getItem(K.after), '12');
});

test('poll: the next poll is timed from the end of the previous one', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let release;
  const { requests } = loadBridge({
    routes: { notices: () => [200, { data: [{ title: 't', body: 'b' }], latest: 1 }] },
    shell: { notify: () => new Promise((r) => (release = r)) },
  });
  await settle();
  await tick(t, 3 * MIN);
  assert.equal(noticesOf(requests).length, 1, 'no poll while one is still running');
  release(null);
  await settle();
  await tick(t, MIN - 1);
  assert.equal(noticesOf(requests).length, 1);
  await tick(t, 1);
  assert.equal(noticesOf(requests).length, 2);
});

test('poll: with storage unusable every poll goes without a cursor', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { requests } = loadBridge({ storage: null });
  await settle();
  await tick(t, MIN);
  assert.deepEqual(noticesOf(requests), ['/api/desktop/notices', '/api/desktop/notices']);
});

// Each case: what makes registration fail; no poll follows, now or later.
const noPolling = [
  { name: 'registration answered 500', routes: { device: () => [500, {}] } },
  {
    name: 'registration failing on the network',
    routes: {
      device: () => {
        throw new TypeError('Failed to fetch');
      },
    },
  },
  { name: 'app_version failing', shell: { app_version: () => Promise.reject(new Error('refused')) } },
];
for (const c of noPolling) {
  test(`poll: none after ${c.name}`, async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const { requests } = loadBridge(c);
    await settle();
    await tick(t, 2 * MIN);
    assert.deepEqual(noticesOf(requests), []);
    assert.equal(paths(requests).includes('/api/desktop/device'), !c.shell);
  });
}

test('outside the shell products and notices reach no native code', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { requests, window } = loadBridge({
    shell: null,
    path: '/products/usb-c-port',
    routes: {
      products: () => [200, { data: products, at: 'x' }],
      notices: () => [200, { data: [{ title: 't', body: 'b' }], latest: 3 }],
    },
  });
  await settle();
  assert.deepEqual(paths(requests).sort(), ['/api/desktop/device', '/api/desktop/notices', '/api/desktop/products?slugs=usb-c-port']);
  assert.equal(window.localStorage.getItem(K.after), '3');
});
