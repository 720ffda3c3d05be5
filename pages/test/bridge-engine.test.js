// The built bridge.js in a real engine (Debian's chromium): the guard, real key bursts through the
// browser's input with time stamps given by the test, the pill's layout, offline emulation and product saves.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './support/browser.js';
import { storeContext, site, bridgeSource, calls, typeAsScanner, stampedKeyboard } from './support/store.js';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A fresh context per test; closed when the test ends, also on failure.
async function open(t, options, path = '/workspace') {
  const { context, requests } = await storeContext(browser, options);
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(path.startsWith('https:') ? path : site + path);
  return { context, page, requests };
}
const scannerOn = { shell: { scanner_mode: { value: true } } };
const apiRequests = (requests, name) => requests.filter((r) => new URL(r.url).pathname === '/api/desktop/' + name);
// Lets the page's pending page-command answers and requests run.
const idle = (page) => page.waitForTimeout(150);

// ---------------------------------------------------------------- guard

const other = 'https://other.test';
const framing = (src) => ({
  status: 200,
  contentType: 'text/html',
  body: `<!doctype html><title>host</title><iframe src="${src}"></iframe>`,
});
const guards = [
  { name: 'a store page in the top frame is served', top: site + '/workspace', inFrame: false, installed: true, registrations: 1 },
  { name: 'another origin gets nothing', top: other + '/', inFrame: false, installed: false, registrations: 0 },
  { name: 'a store page framed by the store gets nothing in the frame', top: site + '/host', inFrame: true, installed: false, registrations: 1 },
  { name: 'a store page framed by another site gets nothing', top: other + '/host', inFrame: true, installed: false, registrations: 0 },
];
for (const c of guards) {
  test(`guard: ${c.name}`, async (t) => {
    const pages = {
      [site + '/host']: framing(site + '/workspace'),
      [other + '/host']: framing(site + '/workspace'),
    };
    const { page, requests } = await open(t, { ...scannerOn, pages }, c.top);
    const frame = c.inFrame ? page.frames()[1] : page.mainFrame();
    await frame.waitForLoadState();
    await idle(page);
    const state = await frame.evaluate(() => ({
      vlm: '__vlm' in window,
      pill: document.querySelectorAll('[role=status]').length,
      history: Object.getOwnPropertyNames(history),
    }));
    assert.deepEqual(state, c.installed
      ? { vlm: true, pill: 1, history: ['pushState', 'replaceState'] }
      : { vlm: false, pill: 0, history: [] });
    assert.equal(apiRequests(requests, 'device').length, c.registrations);
  });
}

test('guard: a second run on the same page changes nothing', async (t) => {
  const { page, requests } = await open(t, scannerOn);
  await idle(page);
  await page.evaluate(() => {
    window.firstRun = { vlm: window.__vlm, push: history.pushState };
  });
  await page.addScriptTag({ content: bridgeSource });
  await idle(page);
  assert.deepEqual(await page.evaluate(() => [
    window.__vlm === window.firstRun.vlm,
    history.pushState === window.firstRun.push,
    document.querySelectorAll('[role=status]').length,
  ]), [true, true, 1]);
  assert.equal(apiRequests(requests, 'device').length, 1);
  assert.equal(apiRequests(requests, 'notices').length, 1);
});

test('only __vlm, the listeners and the two history methods are left on the page', async (t) => {
  const names = async (bridge) => {
    const { page } = await open(t, { ...scannerOn, bridge });
    await idle(page);
    return page.evaluate(() => ({
      window: Object.getOwnPropertyNames(window).sort(),
      history: Object.getOwnPropertyNames(history),
      document: Object.getOwnPropertyNames(document),
    }));
  };
  const without = await names(false);
  const withBridge = await names(true);
  assert.deepEqual(withBridge.window.filter((n) => !without.window.includes(n)), ['__vlm']);
  assert.deepEqual(without.window.filter((n) => !withBridge.window.includes(n)), []);
  assert.deepEqual([without.history, withBridge.history], [[], ['pushState', 'replaceState']]);
  assert.deepEqual(withBridge.document, without.document);
});

// ---------------------------------------------------------------- key bursts

const seenKeys = (page) => page.evaluate(() => ({ seen: window.seen, capture: window.seenCapture }));

test('keys: a scan of 8K-22.A typed with Shift navigates to the scan lookup', async (t) => {
  const { page, requests } = await open(t, scannerOn);
  await idle(page);
  await Promise.all([page.waitForURL('**/workspace/scan?*'), typeAsScanner(page, '8K-22.A')]);
  assert.equal(page.url(), site + '/workspace/scan?code=8K-22.A');
  assert.equal(requests.filter((r) => r.url === site + '/workspace/scan?code=8K-22.A').length, 1);
  await page.goBack();
  assert.equal(new URL(page.url()).pathname, '/workspace', 'the scan lookup has a history entry');
});

// Each case: what is typed and how; the keys the page's listeners saw; the address afterwards.
const bursts = [
  {
    name: 'from the 4th character on a burst is withheld; Shift presses are not',
    text: '8K-22.A',
    enter: false,
    seen: ['8', 'Shift', 'K', '-', 'Shift'],
  },
  {
    name: 'a rejected code withholds its Enter and looks nothing up',
    text: 'AB/12',
    seen: ['Shift', 'A', 'Shift', 'B', '/'],
  },
  {
    name: 'a person typing at 60 ms a key is left alone',
    text: '8K-22.A',
    delay: 60,
    seen: ['8', 'Shift', 'K', '-', '2', '2', '.', 'Shift', 'A', 'Enter'],
  },
  {
    name: 'scanner mode off leaves every key alone',
    text: '8K-22.A',
    off: true,
    seen: ['8', 'Shift', 'K', '-', '2', '2', '.', 'Shift', 'A', 'Enter'],
  },
];
for (const c of bursts) {
  test(`keys: ${c.name}`, async (t) => {
    const { page } = await open(t, c.off ? {} : scannerOn);
    await idle(page);
    await typeAsScanner(page, c.text, { enter: c.enter ?? true, delay: c.delay });
    await idle(page);
    assert.equal(page.url(), site + '/workspace');
    assert.deepEqual(await seenKeys(page), { seen: c.seen, capture: c.seen });
  });
}

const all = ['8', 'Shift', 'K', '-', '2', '2', '.', 'Shift', 'A', 'Enter'];
const fields = [
  { name: 'a text input', selector: '#search', value: '8K-22.A' },
  { name: 'a text area', selector: '#notes', value: '8K-22.A\n' },
  { name: 'a content-editable element', selector: '#editor' },
  { name: 'a select', selector: '#pick' },
  { name: 'a checkbox', selector: '#box' },
];
for (const c of fields) {
  test(`keys: in ${c.name} a scan reaches the field untouched`, async (t) => {
    const { page } = await open(t, scannerOn);
    await idle(page);
    await page.focus(c.selector);
    await typeAsScanner(page, '8K-22.A');
    await idle(page);
    assert.equal(page.url(), site + '/workspace');
    assert.deepEqual(await seenKeys(page), { seen: all, capture: all });
    if (c.value !== undefined) assert.equal(await page.inputValue(c.selector), c.value);
  });
}

// A search field inside a shadow root: at the window the key's target is the shadow host, the
// field itself is the first element of the key's composed path.
const shadowPage = `<!doctype html><html><head><meta charset="utf-8"><title>Store</title>
<script>
  window.seen = [];
  window.seenCapture = [];
  addEventListener('keydown', (e) => seenCapture.push(e.key), true);
  document.addEventListener('keydown', (e) => seen.push(e.key));
</script></head>
<body><h1>Store</h1><store-search id="host"></store-search>
<script>
  const root = document.getElementById('host').attachShadow({ mode: 'open' });
  root.innerHTML = '<input id="field" type="search">';
</script></body></html>`;
test('keys: in a search field inside a shadow root a fast burst arrives whole and looks nothing up', async (t) => {
  const pages = { [site + '/shadow']: { status: 200, contentType: 'text/html', body: shadowPage } };
  const { page, requests } = await open(t, { ...scannerOn, pages }, '/shadow');
  await idle(page);
  await page.locator('#host #field').focus();
  await typeAsScanner(page, '8K-22.A');
  await idle(page);
  assert.equal(page.url(), site + '/shadow');
  assert.equal(await page.locator('#host #field').inputValue(), '8K-22.A');
  assert.deepEqual(await seenKeys(page), { seen: all, capture: all });
  assert.deepEqual(requests.filter((r) => new URL(r.url).pathname === '/workspace/scan'), []);
});

// Keys typed before the stored setting has come reach the page, and are fed to the detector
// once it comes and says scanner mode is on. Each case: the setting, the gap between the keys,
// whether the burst is looked up.
const early = [
  { name: 'a burst is looked up once the setting says on', on: true, delay: 0, lookup: true },
  { name: 'a burst is not looked up when it says off', on: false, delay: 0, lookup: false },
  { name: 'typing at 60 ms a key is no scan', on: true, delay: 60, lookup: false },
];
for (const c of early) {
  test(`keys before the setting has come: ${c.name}`, async (t) => {
    const { page } = await open(t, { shell: { scanner_mode: { value: c.on, after: 1500 } } });
    await typeAsScanner(page, '8K-22.A', { delay: c.delay });
    assert.deepEqual(await seenKeys(page), { seen: all, capture: all }, 'nothing is withheld meanwhile');
    if (c.lookup) {
      await page.waitForURL('**/workspace/scan?*');
      assert.equal(page.url(), site + '/workspace/scan?code=8K-22.A');
    } else {
      await page.waitForTimeout(1800);
      assert.equal(page.url(), site + '/workspace');
      assert.equal(await page.evaluate(() => document.querySelectorAll('[role=status]').length), c.on ? 1 : 0);
    }
  });
}

test('keys before the setting has come are dropped once the menu has switched scanner mode', async (t) => {
  const { page } = await open(t, { shell: { scanner_mode: { value: true, after: 1500 } } });
  await typeAsScanner(page, '8K-22.A');
  await page.evaluate(() => window.__vlm.scanner(false));
  await page.waitForTimeout(1800);
  assert.equal(page.url(), site + '/workspace');
});

// With a modifier held the detector is not fed: the fast "5" and Enter after it find an empty
// buffer, where "12345" would otherwise be a scan.
for (const modifier of ['Control', 'Alt', 'Meta']) {
  test(`keys: with ${modifier} held nothing is fed or withheld`, async (t) => {
    const { page } = await open(t, scannerOn);
    await idle(page);
    const keys = await stampedKeyboard(page);
    await keys.down(modifier);
    for (const k of '1234') await keys.press(k);
    await keys.up(modifier);
    await keys.press('5');
    await keys.press('Enter');
    await idle(page);
    assert.equal(page.url(), site + '/workspace');
    const want = [modifier, '1', '2', '3', '4', '5', 'Enter'];
    assert.deepEqual(await seenKeys(page), { seen: want, capture: want });
  });
}

// ---------------------------------------------------------------- pill

const strictPolicy = { 'content-security-policy': "default-src 'none'; style-src 'self'" };
const pills = [
  { name: 'on a store page', options: scannerOn, shown: true },
  { name: 'under a policy that refuses inline styles', options: scannerOn, headers: strictPolicy, shown: true },
  { name: 'not when scanner_mode fails', options: { shell: { scanner_mode: { reject: 'refused' } } }, shown: false },
  { name: 'not outside the shell', options: { shell: null }, shown: false },
];
for (const c of pills) {
  test(`pill: ${c.name}`, async (t) => {
    const pages = { [site + '/plain']: { status: 200, contentType: 'text/html', headers: c.headers ?? {}, body: '<!doctype html><p>store</p>' } };
    const { page } = await open(t, { ...c.options, pages }, '/plain');
    await idle(page);
    const got = await page.evaluate(() => {
      const pill = document.querySelector('[role=status]');
      if (!pill) return null;
      const s = getComputedStyle(pill);
      return {
        text: pill.textContent,
        last: pill === document.body.lastElementChild,
        style: [s.position, s.left, s.bottom, s.zIndex, s.backgroundColor, s.borderTopColor],
        height: pill.offsetHeight,
        padding: document.body.style.paddingBottom,
      };
    });
    if (!c.shown) return assert.equal(got, null);
    assert.ok(got.height > 0, 'the pill is laid out');
    assert.deepEqual(got, {
      text: 'Scanner mode: scan a label to look it up',
      last: true,
      style: ['fixed', '16px', '16px', '2147483647', 'rgb(23, 24, 27)', 'rgb(91, 140, 255)'],
      height: got.height,
      padding: `${got.height + 32}px`,
    });
    await page.evaluate(() => window.__vlm.scanner(false));
    assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('[role=status]').length, document.body.style.paddingBottom]), [0, '']);
  });
}

// ---------------------------------------------------------------- offline banner

test('banner: going offline shows it, its button opens the saved catalog, going online removes it', async (t) => {
  const { context, page } = await open(t, {});
  await idle(page);
  await context.setOffline(true);
  const banner = page.locator('[role=alert]');
  await banner.waitFor();
  assert.equal(await banner.textContent(), 'You are offline. Open the saved catalog');
  const box = await banner.boundingBox();
  assert.deepEqual([box.x, box.y, box.width], [0, 0, page.viewportSize().width]);
  await banner.getByRole('button', { name: 'Open the saved catalog' }).click();
  await idle(page);
  assert.deepEqual((await calls(page)).filter(([cmd]) => cmd === 'open_offline'), [['open_offline']]);
  await context.setOffline(false);
  await banner.waitFor({ state: 'detached' });
  assert.equal(await page.locator('[role=alert]').count(), 0);
});

// ---------------------------------------------------------------- store sync

test('sync: a product page is saved with the login cookie, and so is the next one the app opens', async (t) => {
  const items = (slug) => [{ slug, name: slug, category: 'parts', variants: [{ sku: slug + '-1', name: 'std', base_price_cents: 1299, stock: 4 }] }];
  const api = {
    products: (req) => {
      const slug = new URL(req.url()).searchParams.get('slugs');
      return { status: 200, contentType: 'application/json', body: JSON.stringify({ data: items(slug), at: '2026-03-01T10:00:00Z' }) };
    },
  };
  const { context, requests } = await storeContext(browser, { api });
  t.after(() => context.close());
  await context.addCookies([{ name: 'session', value: 's3cr3t', url: site }]);
  const page = await context.newPage();
  await page.goto(site + '/products/usb-c-port');
  const cached = () => page.evaluate(() => window.velmoraShell.calls.filter(([c]) => c === 'cache_products'));
  await page.waitForFunction(() => window.velmoraShell.calls.some(([c]) => c === 'cache_products'));
  await page.evaluate(() => history.pushState(null, '', '/products/sim-tray'));
  await page.waitForFunction(() => window.velmoraShell.calls.filter(([c]) => c === 'cache_products').length === 2);
  assert.deepEqual(await cached(), [
    ['cache_products', { items: items('usb-c-port'), at: '2026-03-01T10:00:00Z' }],
    ['cache_products', { items: items('sim-tray'), at: '2026-03-01T10:00:00Z' }],
  ]);
  const fetched = apiRequests(requests, 'products');
  assert.deepEqual(fetched.map((r) => [r.url, r.headers.cookie]), [
    [site + '/api/desktop/products?slugs=usb-c-port', 'session=s3cr3t'],
    [site + '/api/desktop/products?slugs=sim-tray', 'session=s3cr3t'],
  ]);
  assert.equal(await page.evaluate(() => localStorage.getItem('vlm.desktop.recent')), '["sim-tray","usb-c-port"]');

  const [device] = apiRequests(requests, 'device');
  const id = await page.evaluate(() => localStorage.getItem('vlm.desktop.id'));
  assert.match(id, /^desktop:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.deepEqual([device.method, device.headers['content-type'], device.headers.cookie, device.body],
    ['POST', 'application/json', 'session=s3cr3t', `{"id":"${id}","version":"1.0.0"}`]);
  assert.deepEqual(apiRequests(requests, 'notices').map((r) => r.url), [site + '/api/desktop/notices']);
});

test('sync: a full page load registers again with the same device id and polls with the cursor', async (t) => {
  const { page, requests } = await open(t, { api: { notices: () => ({ status: 200, contentType: 'application/json', body: '{"data":[],"latest":42}' }) } });
  await idle(page);
  await page.reload();
  await idle(page);
  const bodies = apiRequests(requests, 'device').map((r) => JSON.parse(r.body).id);
  assert.equal(bodies.length, 2);
  assert.equal(bodies[0], bodies[1]);
  assert.deepEqual(apiRequests(requests, 'notices').map((r) => new URL(r.url).search), ['', '?after=42']);
});

// ---------------------------------------------------------------- speed (printed, not asserted)

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('speed: evaluation at document start and the listener per key', async (t) => {
  const { context } = await storeContext(browser, { ...scannerOn, bridge: false });
  t.after(() => context.close());
  // The bridge between two marks, in one init script after the fake shell.
  await context.addInitScript({
    content: `performance.mark('vlm-a');(function(){${bridgeSource}\n})();performance.mark('vlm-b');`,
  });
  const page = await context.newPage();
  const evals = [];
  for (let i = 0; i < 25; i++) {
    await page.goto(site + '/workspace');
    evals.push(await page.evaluate(() => performance.measure('vlm', 'vlm-a', 'vlm-b').duration));
  }
  await idle(page);
  // 64-character bursts dispatched on the window, with scanner mode on and then off (the
  // listener returns at once); the difference is the detector's share. Each key is stamped a
  // millisecond after the one before, so that a burst stays one however often a loaded machine
  // stops the loop.
  const perKey = (on) => page.evaluate((scanner) => {
    window.__vlm.scanner(scanner);
    const keys = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-'.split('');
    const rounds = 400;
    let withheld = 0;
    let stamp = 0;
    const keydown = (key) => {
      const e = new KeyboardEvent('keydown', { key, cancelable: true });
      Object.defineProperty(e, 'timeStamp', { value: stamp++ });
      return !dispatchEvent(e);
    };
    const t0 = performance.now();
    for (let r = 0; r < rounds; r++) {
      for (const key of keys) withheld += keydown(key);
      keydown('Tab');
    }
    const us = ((performance.now() - t0) * 1000) / (rounds * (keys.length + 1));
    return { us, withheld: withheld / rounds };
  }, on);
  const on = [];
  const off = [];
  for (let i = 0; i < 5; i++) {
    const a = await perKey(true);
    const b = await perKey(false);
    // the measured path is the real one: with scanner mode on, all but 3 keys of each burst are withheld
    assert.deepEqual([a.withheld, b.withheld], [61, 0]);
    on.push(a.us);
    off.push(b.us);
  }
  console.log(`bridge.js evaluation at document start: median ${median(evals).toFixed(3)} ms, max ${Math.max(...evals).toFixed(3)} ms over ${evals.length} loads`);
  console.log(`keydown dispatch per key over 64-character bursts: scanner on ${median(on).toFixed(2)} µs, scanner off ${median(off).toFixed(2)} µs`);
});
