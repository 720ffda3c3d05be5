// The offline page in a real engine: served like the program serves it (local origin, the
// program's policy header with its script hashes), with a fake page-command entry point and a
// routed store site.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser, site } from './support/browser.js';
import { LOCAL, emptyCatalog, openOffline, storeAnswering, storeHanging } from './support/local-origin.js';

const tokens = JSON.parse(readFileSync(new URL('../../packages/ui/tokens.json', import.meta.url)));

const variant = (sku, name, cents, stock) => ({ sku, name, base_price_cents: cents, stock });
const catalog = {
  at: '2026-03-04T14:05:00Z',
  items: [
    {
      slug: 'iphone-13-oled-screen',
      name: 'iPhone 13 OLED Screen',
      category: 'Screens',
      variants: [variant('ABC-123', 'Black', 8950, 'In stock'), variant('IP13-SCR-W', '', null, '')],
    },
    {
      slug: 'galaxy-s21-battery',
      name: 'Galaxy S21 Abc Battery',
      category: 'Batteries',
      variants: [variant('EB-BG991', '', 2450, '12 left')],
    },
    { slug: 'retired-part', name: 'Retired Part', category: 'Ports', variants: [] },
  ],
};

const OFFLINE_NOTE_START = 'You are offline. These are the parts you viewed most recently';
const OFFLINE_NOTE_END =
  '. Prices are base prices from then; your price and stock may differ, so check online before ordering.';
const ONLINE_NOTE = 'The parts you viewed most recently, saved on this computer.';

// What the user can see: which parts are shown, the note and the table body.
function view(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      connecting: !$('connecting').hidden,
      catalog: !$('offline').hidden,
      empty: !$('empty').hidden,
      note: $('note').textContent.replace(/\s/g, ' '),
      rows: [...$('rows').rows].map((tr) => [...tr.cells].map((td) => td.textContent)),
      focus: document.activeElement?.id ?? '',
    };
  });
}

const shownView = (page) => page.locator('#offline').waitFor().then(() => view(page));

describe('offline page', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  // A fresh context per test; closed when the test ends, also on failure.
  const openIn = (engine) => async (t, options) => {
    const o = await openOffline(engine(), options);
    t.after(() => o.close());
    return o;
  };
  const open = openIn(() => browser);

  describe('under the program policy', { concurrency: false }, () => {
    test('loads the stylesheet and module script and refuses an inline script', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      await o.page.locator('#offline').waitFor();
      assert.deepEqual(await o.violations(), [], 'nothing of the page itself is blocked');
      const styles = await o.page.evaluate(() => ({
        rootSize: getComputedStyle(document.documentElement).fontSize,
        bodyMargin: getComputedStyle(document.body).margin,
        priceAlign: getComputedStyle(document.querySelector('th.num')).textAlign,
      }));
      assert.deepEqual(styles, { rootSize: '15px', bodyMargin: '0px', priceAlign: 'right' });

      const ran = await o.page.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.head.append(script);
        return window.__inlineRan === true;
      });
      assert.equal(ran, false);
      const violations = await o.violations();
      assert.equal(violations.length, 1);
      assert.equal(violations[0].directive, 'script-src-elem');
      assert.equal(violations[0].blocked, 'inline');
      assert.equal(violations[0].policy, o.csp);
    });

    for (const colorScheme of ['light', 'dark']) {
      test(`writes out the ${colorScheme} brand tokens`, async (t) => {
        const o = await open(t, { catalog, context: { colorScheme } });
        await o.page.goto(`${LOCAL}/index.html?offline`);
        await o.page.locator('#offline').waitFor();
        const got = await o.page.evaluate((names) => {
          const root = getComputedStyle(document.documentElement);
          return Object.fromEntries(names.map((n) => [n, root.getPropertyValue(`--${n}`).trim()]));
        }, Object.keys(tokens[colorScheme]));
        assert.deepEqual(got, tokens[colorScheme]);
        const [bg, fg] = await o.page.evaluate(() => {
          const body = getComputedStyle(document.body);
          return [body.backgroundColor, body.color];
        });
        const rgb = (hex) => `rgb(${hex.slice(1).match(/../g).map((h) => parseInt(h, 16)).join(', ')})`;
        assert.deepEqual([bg, fg], [rgb(tokens[colorScheme].bg), rgb(tokens[colorScheme].fg)]);
      });
    }
  });

  describe('start page', { concurrency: false }, () => {
    for (const status of [200, 404, 503]) {
      test(`a store answering ${status} is reachable: the page becomes the workspace, no history entry`, async (t) => {
        const o = await open(t, { catalog, store: storeAnswering(status) });
        await o.context.route('http://before.localhost/**', (route) =>
          route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>before</title>' }),
        );
        await o.page.goto('http://before.localhost/');
        const entries = await o.page.evaluate(() => history.length);
        await o.page.goto(`${LOCAL}/index.html`);
        await o.page.waitForURL(`${site}/workspace`);
        assert.equal(await o.page.evaluate(() => history.length), entries + 1, 'one entry: the workspace');
        assert.deepEqual(o.calls, [], 'the catalog was never read');
        assert.deepEqual(o.storeRequests, [`${site}/robots.txt`, `${site}/workspace`]);
        await o.page.goBack();
        assert.equal(o.page.url(), 'http://before.localhost/');
      });
    }

    test('the probe asks for robots.txt in no-cors mode, bypassing the cache', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html`);
      await o.page.locator('#offline').waitFor();
      assert.deepEqual(await o.fetches(), [{ url: `${site}/robots.txt`, mode: 'no-cors', cache: 'no-store' }]);
    });

    test('an unreachable store shows the saved catalog', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html`);
      const seen = await shownView(o.page);
      assert.equal(seen.connecting, false);
      assert.deepEqual(o.storeRequests, [`${site}/robots.txt`]);
      assert.deepEqual(o.calls, [{ cmd: 'cached_products', args: {} }]);
      assert.equal(seen.focus, 'q', 'the search field has the focus');
    });

    test('a probe that never answers is abandoned at 6000 ms', async (t) => {
      const store = storeHanging();
      const o = await open(t, { catalog, store: store.answer });
      const failed = [];
      o.page.on('requestfailed', (r) => failed.push([r.url(), r.failure()?.errorText]));
      await o.page.clock.install({ time: Date.UTC(2026, 2, 4) });
      await o.page.clock.pauseAt(Date.UTC(2026, 2, 4, 0, 0, 1));
      await o.page.goto(`${LOCAL}/index.html`);
      await store.arrived;
      await o.page.clock.runFor(5999);
      const waiting = await view(o.page);
      assert.deepEqual([waiting.connecting, waiting.catalog], [true, false], 'still connecting at 5999 ms');
      await o.page.clock.runFor(1);
      const seen = await shownView(o.page);
      assert.deepEqual([seen.connecting, seen.catalog], [false, true]);
      assert.deepEqual(failed, [[`${site}/robots.txt`, 'net::ERR_ABORTED']]);
    });

    for (const query of ['?offline', '?offline=', '?offline=0', '?from=menu&offline']) {
      test(`"${query}" shows the catalog at once and sends nothing to the store`, async (t) => {
        const o = await open(t, { catalog, store: storeAnswering(200) });
        await o.page.goto(`${LOCAL}/index.html${query}`);
        const seen = await shownView(o.page);
        await o.page.waitForLoadState('networkidle');
        assert.equal(seen.connecting, false);
        assert.deepEqual(o.storeRequests, []);
        assert.equal(o.page.url(), `${LOCAL}/index.html${query}`);
      });
    }

    for (const [name, fake] of [
      ['without the command entry point', null],
      ['when cached_products fails', new Error('catalog unavailable')],
    ]) {
      test(`stays on "Connecting to Velmora…" ${name}`, async (t) => {
        const o = await open(t, { catalog: fake });
        const error = o.page.waitForEvent('pageerror');
        await o.page.goto(`${LOCAL}/index.html?offline`);
        await error;
        const seen = await view(o.page);
        assert.deepEqual([seen.connecting, seen.catalog], [true, false]);
        assert.equal(await o.page.locator('#connecting').textContent(), 'Connecting to Velmora…');
      });
    }
  });

  describe('saved catalog', { concurrency: false }, () => {
    test('shows one row per variant with text cells, SKU in mono and price in a number cell', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      const seen = await shownView(o.page);
      assert.deepEqual(seen.rows, [
        ['ABC-123', 'iPhone 13 OLED Screen — Black', '$89.50', 'In stock'],
        ['IP13-SCR-W', 'iPhone 13 OLED Screen', 'On request', 'Unknown'],
        ['EB-BG991', 'Galaxy S21 Abc Battery', '$24.50', '12 left'],
      ]);
      assert.equal(seen.empty, false);
      const classes = await o.page.$$eval('#rows tr:first-child td', (tds) => tds.map((td) => td.className));
      assert.deepEqual(classes, ['mono', '', 'num', '']);
    });

    test('cell texts that look like markup are shown as text', async (t) => {
      const sku = '<img src=x onerror="window.__pwned=1">';
      const name = '<b>Screen</b> &amp; frame';
      const o = await open(t, {
        catalog: { at: '', items: [{ slug: 's', name, category: '', variants: [variant(sku, '<i>x</i>', 1, '<u>2</u>')] }] },
      });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      const seen = await shownView(o.page);
      assert.deepEqual(seen.rows, [[sku, `${name} — <i>x</i>`, '$0.01', '<u>2</u>']]);
      assert.equal(await o.page.locator('#rows img, #rows b, #rows i, #rows u').count(), 0);
      assert.equal(await o.page.evaluate(() => window.__pwned), undefined);
    });

    test('an empty catalog shows the header row, no rows and "Nothing saved yet…"', async (t) => {
      const o = await open(t, { catalog: emptyCatalog });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      const seen = await shownView(o.page);
      assert.deepEqual(seen.rows, []);
      assert.equal(seen.empty, true);
      assert.deepEqual(await o.page.locator('thead th').allTextContents(), ['SKU', 'Part', 'Base price', 'Stock then']);
      assert.equal(
        await o.page.locator('#empty').textContent(),
        'Nothing saved yet. Product pages you open while online are saved here for when the network is down.',
      );
    });

    const searches = [
      { name: 'abc in spaces matches a SKU and a part name', q: '  abc ', skus: ['ABC-123', 'EB-BG991'] },
      { name: 'capitals match a variant name', q: 'BLACK', skus: ['ABC-123'] },
      { name: 'price is not searched', q: '24.50', skus: [] },
      { name: 'stock is not searched', q: 'in stock', skus: [] },
      { name: 'nothing matches', q: 'pixel', skus: [] },
      { name: 'cleared search shows every row again', q: '', skus: ['ABC-123', 'IP13-SCR-W', 'EB-BG991'] },
    ];
    test('the search filters on every input and never shows "Nothing saved yet…"', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      await o.page.locator('#offline').waitFor();
      for (const { name, q, skus } of searches) {
        await o.page.fill('#q', q);
        const seen = await view(o.page);
        assert.deepEqual(seen.rows.map((r) => r[0]), skus, name);
        assert.equal(seen.empty, false, name);
      }
      assert.equal(o.calls.length, 1, 'the catalog is read once');
    });

    const notes = [
      { name: 'online', offline: false, at: '2026-03-04T14:05:00Z', want: ONLINE_NOTE },
      {
        name: 'offline with a save time',
        offline: true,
        at: '2026-03-04T14:05:00Z',
        want: `${OFFLINE_NOTE_START}, last saved Mar 4, 2026, 2:05 PM${OFFLINE_NOTE_END}`,
      },
      { name: 'offline, never saved', offline: true, at: '', want: `${OFFLINE_NOTE_START}${OFFLINE_NOTE_END}` },
      { name: 'offline, save time not a date', offline: true, at: 'yesterday', want: `${OFFLINE_NOTE_START}${OFFLINE_NOTE_END}` },
    ];
    for (const { name, offline, at, want } of notes) {
      test(`note: ${name}`, async (t) => {
        const o = await open(t, { catalog: { ...catalog, at }, context: { timezoneId: 'UTC' } });
        await o.context.setOffline(offline);
        await o.page.goto(`${LOCAL}/index.html?offline`);
        const seen = await shownView(o.page);
        assert.equal(seen.note, want);
        assert.equal(seen.rows.length, 3, 'the table is shown whatever the note says');
      });
    }
  });

  // As many rows as the catalog can hold: 300 products of 60 variants.
  const largest = {
    at: '2026-03-04T14:05:00Z',
    items: Array.from({ length: 300 }, (_, p) => ({
      slug: `part-${p}`,
      name: `Part ${p}`,
      category: 'Screens',
      variants: Array.from({ length: 60 }, (_, v) => variant(`P${p}-V${v}`, v % 2 ? 'Black' : '', 100 * p + v, 'In stock')),
    })),
  };
  const skus = largest.items.flatMap((p) => p.variants.map((v) => v.sku));
  // Waits until a scroll (smooth or not) has come to rest: the same position for five frames.
  const settled = (page) =>
    page.evaluate(
      () =>
        new Promise((resolve) => {
          let last = null;
          let same = 0;
          const tick = () => {
            same = scrollY === last ? same + 1 : 0;
            last = scrollY;
            if (same >= 5) resolve();
            else requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        }),
    );
  // The SKUs of the drawn rows, and of those of them that lie in the view.
  const drawn = (page) =>
    page.evaluate(() => {
      const trs = [...document.getElementById('rows').rows];
      const inView = trs.filter((tr) => {
        const box = tr.getBoundingClientRect();
        return box.bottom > 0 && box.top < innerHeight;
      });
      const sku = (tr) => tr.cells[0].textContent;
      return { all: trs.map(sku), inView: inView.map(sku), height: document.documentElement.scrollHeight };
    });
  // Whether a list of SKUs is one unbroken run of the expected rows.
  const runOf = (got, expected) => {
    const start = expected.indexOf(got[0]);
    return start >= 0 && got.every((sku, k) => expected[start + k] === sku);
  };

  describe('saved catalog of the largest size', { concurrency: false }, () => {
    // Keys scroll at once here: headless chromium's animated End sometimes stops about a screen
    // short of the end while rows are drawn and measured during the animation.
    let instant;
    before(async () => {
      instant = await launchBrowser(['--disable-smooth-scrolling']);
    });
    after(async () => {
      await instant?.close();
    });
    const open = openIn(() => instant);

    test('draws the rows near the view, the first ones of what the search keeps', async (t) => {
      const o = await open(t, { catalog: largest });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      await o.page.locator('#offline').waitFor();
      // The first screen comes first; the page has the height of all the rows once the whole
      // table is made, after the first screen has been drawn.
      await o.page.waitForFunction((least) => document.documentElement.scrollHeight > least, skus.length * 30);
      const first = await drawn(o.page);
      assert.ok(first.all.length > 10 && first.all.length < 200, `drew ${first.all.length} of ${skus.length} rows`);
      assert.deepEqual(first.all, skus.slice(0, first.all.length));
      assert.ok(first.inView.length > 5, 'the view is filled with rows');

      const searches = [
        { q: 'p157-', want: skus.filter((s) => s.startsWith('P157-')) },
        { q: ' P29', want: skus.filter((s) => s.startsWith('P29')) },
        { q: 'nothing like it', want: [] },
      ];
      for (const { q, want } of searches) {
        await o.page.fill('#q', q);
        const seen = await drawn(o.page);
        assert.deepEqual(seen.all, want.slice(0, seen.all.length), q);
        assert.ok(seen.all.length === want.length || seen.inView.length > 5, `${q}: all it keeps, or a full view`);
      }
    });

    // Typed in the moment after the first screen is shown, before the whole table is made.
    for (const q of ['p157-', '']) {
      test(`a search typed before the whole table is made keeps the right rows: "${q}"`, async (t) => {
        const o = await open(t, { catalog: largest });
        await o.page.addInitScript((q) => {
          new MutationObserver((_, observer) => {
            if (document.getElementById('offline')?.hidden !== false) return;
            observer.disconnect();
            window.__typedAtHeight = document.documentElement.scrollHeight;
            const field = document.getElementById('q');
            field.value = q;
            field.dispatchEvent(new Event('input', { bubbles: true }));
            window.__typedRows = [...document.getElementById('rows').rows].map((tr) => tr.cells[0].textContent);
          }).observe(document, { subtree: true, attributes: true, attributeFilter: ['hidden'] });
        }, q);
        await o.page.goto(`${LOCAL}/index.html?offline`);
        await o.page.locator('#offline').waitFor();
        await settled(o.page);
        // Wait out the frame after which the whole table is made.
        await o.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
        assert.ok((await o.page.evaluate(() => window.__typedAtHeight)) < skus.length * 30, 'typed before all rows were there');
        const want = skus.filter((s) => s.toLowerCase().includes(q));
        const typed = await o.page.evaluate(() => window.__typedRows);
        assert.ok(typed.length > 5, `drew ${typed.length} rows at once`);
        assert.deepEqual(typed, want.slice(0, typed.length), 'the rows drawn for the key');
        const seen = await drawn(o.page);
        assert.equal(await o.page.inputValue('#q'), q);
        assert.ok(seen.all.length > 5, `drew ${seen.all.length} rows`);
        assert.deepEqual(seen.all, want.slice(0, seen.all.length));
        assert.ok(seen.height > want.length * 30, 'the page is as high as the rows kept');
      });
    }

    for (const q of ['', 'p2']) {
      test(`keys scroll to rows outside the first window and back${q ? ', while searching' : ''}`, async (t) => {
        const o = await open(t, { catalog: largest });
        await o.page.goto(`${LOCAL}/index.html?offline`);
        await o.page.locator('#offline').waitFor();
        await o.page.fill('#q', q);
        const want = skus.filter((s) => s.toLowerCase().includes(q));
        await o.page.keyboard.press('Tab'); // to "Try again": from there the keys scroll the page
        assert.equal(await o.page.evaluate(() => document.activeElement.id), 'retry');

        await o.page.keyboard.press('End');
        await settled(o.page);
        const end = await drawn(o.page);
        assert.equal(end.inView.at(-1), want.at(-1), 'End shows the last row');
        assert.ok(runOf(end.all, want), 'the drawn rows are one run of the kept rows');

        for (let k = 0; k < 3; k++) await o.page.keyboard.press('PageUp');
        await settled(o.page);
        const up = await drawn(o.page);
        assert.ok(up.inView.length > 5 && runOf(up.all, want) && !up.all.includes(want.at(-1)), 'PageUp shows earlier rows');

        await o.page.keyboard.press('Home');
        await settled(o.page);
        const home = await drawn(o.page);
        assert.equal(home.inView[0], want[0], 'Home shows the first row again');
        assert.ok(runOf(home.all, want));
      });
    }
  });

  describe('Try again', { concurrency: false }, () => {
    test('probes again and goes to the workspace when the store answers', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html?offline`);
      await o.page.locator('#offline').waitFor();
      o.setStore(storeAnswering(200));
      await o.page.click('#retry');
      await o.page.waitForURL(`${site}/workspace`);
      assert.deepEqual(o.storeRequests, [`${site}/robots.txt`, `${site}/workspace`]);
    });

    test('shows "Connecting…" beside the catalog while probing, then the catalog alone', async (t) => {
      const o = await open(t, { catalog });
      await o.page.goto(`${LOCAL}/index.html`);
      await o.page.locator('#offline').waitFor();
      await o.page.fill('#q', 'abc');
      const store = storeHanging();
      o.setStore(store.answer);
      await o.page.click('#retry');
      const route = await store.arrived;
      const probing = await view(o.page);
      assert.deepEqual([probing.connecting, probing.catalog], [true, true]);
      await route.abort('internetdisconnected');
      await o.page.locator('#connecting').waitFor({ state: 'hidden' });
      const seen = await view(o.page);
      assert.equal(seen.catalog, true);
      assert.deepEqual(seen.rows.map((r) => r[0]), ['ABC-123', 'EB-BG991'], 'the search is kept');
      assert.equal(o.calls.length, 1, 'a failed retry does not read the catalog again');
      assert.equal(o.storeRequests.length, 2);
    });
  });

  describe('going on by itself', { concurrency: false }, () => {
    const START = Date.UTC(2026, 2, 4, 9, 0, 0);
    // The page on a paused fake clock with the store down.
    const opened = async (t, path) => {
      const o = await open(t, { catalog });
      await o.page.clock.install({ time: START });
      await o.page.clock.pauseAt(START + 1000);
      await o.page.goto(`${LOCAL}/${path}`);
      await o.page.locator('#offline').waitFor();
      return o;
    };
    const probes = (o) => o.storeRequests.filter((u) => u === `${site}/robots.txt`).length;
    const runFor = async (o, ms) => {
      await o.page.clock.runFor(ms);
      await o.page.waitForTimeout(100);
    };

    test('the start page probes again 30 s after its probe and forwards once the store answers', async (t) => {
      const o = await opened(t, 'index.html');
      assert.equal(probes(o), 1);
      await runFor(o, 29999);
      assert.equal(probes(o), 1);
      await runFor(o, 1);
      assert.equal(probes(o), 2);
      assert.equal((await view(o.page)).connecting, false, 'a probe of its own shows nothing');
      o.setStore(storeAnswering(200));
      await o.page.clock.runFor(30000);
      await o.page.waitForURL(`${site}/workspace`);
      assert.equal(probes(o), 3);
      assert.equal(o.calls.length, 1);
    });

    test('the start page probes at once on the "online" event', async (t) => {
      const o = await opened(t, 'index.html');
      o.setStore(storeAnswering(200));
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await o.page.waitForURL(`${site}/workspace`);
      assert.equal(probes(o), 2);
    });

    test('the catalog opened with "?offline" stays, whatever happens', async (t) => {
      const o = await opened(t, 'index.html?offline');
      o.setStore(storeAnswering(200));
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await runFor(o, 120000);
      assert.deepEqual(o.storeRequests, []);
      assert.equal(o.page.url(), `${LOCAL}/index.html?offline`);
    });
  });
});
