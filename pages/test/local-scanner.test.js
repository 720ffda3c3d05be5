// Scanner mode on the program's own pages in a real engine: the saved catalog, the start page and
// the error page, served like the program serves them, with scanner bursts typed through the
// browser's input with time stamps of their own.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, site } from './support/browser.js';
import { LOCAL, openOffline, storeAnswering } from './support/local-origin.js';
import { typeAsScanner } from './support/store.js';

const variant = (sku, name = '') => ({ sku, name, base_price_cents: 1000, stock: '3' });
const catalog = {
  at: '2026-03-04T14:05:00Z',
  items: [
    { slug: 'screen', name: 'iPhone 13 OLED Screen', category: 'Screens', variants: [variant('ABC-1234', 'White'), variant('ABC-123', 'Black')] },
    { slug: 'battery', name: 'Galaxy S21 Battery', category: 'Batteries', variants: [variant('EB-BG991')] },
  ],
};
// Many rows that a search for the kit's SKU keeps (their part names hold it), the kit's own last.
const kits = {
  at: '',
  items: [
    {
      slug: 'kit',
      name: 'Repair kit KIT-77',
      category: 'Kits',
      variants: [...Array.from({ length: 120 }, (_, k) => variant(`KIT-77-${k}`, `part ${k}`)), variant('KIT-77', 'whole')],
    },
    { slug: 'tool', name: 'Opening tool', category: 'Tools', variants: Array.from({ length: 60 }, (_, k) => variant(`OT-${k}`)) },
  ],
};
const scanLookup = (code) => `${site}/workspace/scan?code=${encodeURIComponent(code)}`;

// What the user sees of a scan on the saved catalog.
function view(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const pill = [...document.querySelectorAll('[role=status]')].find((e) => e.textContent.startsWith('Scanner mode'));
    const marked = [...document.querySelectorAll('#rows tr.scanned')];
    return {
      search: $('q').value,
      rows: [...$('rows').rows].map((tr) => tr.cells[0].textContent),
      marked: marked.map((tr) => tr.cells[0].textContent),
      current: [...document.querySelectorAll('#rows tr[aria-current=true]')].length,
      // The marked rows lie in the view, clear of the pill at its bottom.
      inView: marked.every((tr) => {
        const box = tr.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= (pill ? pill.getBoundingClientRect().top : innerHeight);
      }),
      line: $('scan').hidden ? null : $('scan').textContent,
      focus: document.activeElement?.id ?? '',
    };
  });
}

const idle = (page) => page.waitForTimeout(150);

describe('scanner mode on the program\'s own pages', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  const open = async (t, options) => {
    const o = await openOffline(browser, { catalog, scanner: true, ...options });
    t.after(() => o.close());
    return o;
  };
  const catalogOpened = async (t, options, path = 'index.html?offline') => {
    const o = await open(t, options);
    await o.page.goto(`${LOCAL}/${path}`);
    await o.page.locator('#offline').waitFor();
    await idle(o.page);
    return o;
  };

  // Each case: where the focus is, what is typed and how; what the catalog shows then, and
  // whether "Try again" was pressed (it probes the store, which the catalog opened with
  // "?offline" never does by itself).
  const scans = [
    {
      name: 'a burst of a saved SKU fills the search and marks its row; no key reaches "Try again"',
      focus: '#retry',
      text: 'ABC-123',
      want: { search: 'ABC-123', rows: ['ABC-1234', 'ABC-123'], marked: ['ABC-123'], line: null, focus: 'retry' },
    },
    {
      name: 'the SKU is matched in any letter case',
      focus: '#retry',
      text: 'eb-bg991',
      want: { search: 'eb-bg991', rows: ['EB-BG991'], marked: ['EB-BG991'], line: null, focus: 'retry' },
    },
    {
      name: 'a burst of a code no part has says so under the search',
      focus: '#retry',
      text: '8K-22.A',
      want: { search: '8K-22.A', rows: [], marked: [], line: 'Scanned 8K-22.A: no saved part has this SKU.', focus: 'retry' },
    },
    {
      name: 'a code that only part of SKUs holds is not found, and those rows are kept',
      focus: '#retry',
      text: 'ABC-12',
      want: { search: 'ABC-12', rows: ['ABC-1234', 'ABC-123'], marked: [], line: 'Scanned ABC-12: no saved part has this SKU.', focus: 'retry' },
    },
    {
      name: 'a burst into the search field becomes the whole search',
      focus: '#q',
      text: 'ABC-123',
      want: { search: 'ABC-123', rows: ['ABC-1234', 'ABC-123'], marked: ['ABC-123'], line: null, focus: 'q' },
    },
    {
      name: 'typing at 60 ms a key is no scan: Enter presses "Try again"',
      focus: '#retry',
      text: 'ABC-123',
      delay: 60,
      pressed: true,
      want: { search: '', rows: ['ABC-1234', 'ABC-123', 'EB-BG991'], marked: [], line: null, focus: 'retry' },
    },
    {
      name: 'typing at 60 ms into the search field is a search like any other',
      focus: '#q',
      text: 'ABC-123',
      delay: 60,
      want: { search: 'ABC-123', rows: ['ABC-1234', 'ABC-123'], marked: [], line: null, focus: 'q' },
    },
    {
      name: 'with scanner mode off a burst is typing',
      scanner: false,
      focus: '#retry',
      text: 'ABC-123',
      pressed: true,
      want: { search: '', rows: ['ABC-1234', 'ABC-123', 'EB-BG991'], marked: [], line: null, focus: 'retry' },
    },
  ];
  describe('on the saved catalog', { concurrency: false }, () => {
    for (const c of scans) {
      test(c.name, async (t) => {
        const o = await catalogOpened(t, { scanner: c.scanner ?? true });
        await o.page.focus(c.focus);
        await typeAsScanner(o.page, c.text, { delay: c.delay });
        await idle(o.page);
        const seen = await view(o.page);
        assert.deepEqual(
          { search: seen.search, rows: seen.rows, marked: seen.marked, line: seen.line, focus: seen.focus },
          c.want,
        );
        assert.equal(seen.current, c.want.marked.length, 'a marked row is the current one to a screen reader');
        assert.equal(seen.inView, true);
        assert.deepEqual(o.storeRequests, c.pressed ? [`${site}/robots.txt`] : [], 'a probe: "Try again" was pressed');
        assert.equal(o.page.url(), `${LOCAL}/index.html?offline`);
      });
    }

    test('changing the search takes the mark and the line away', async (t) => {
      const o = await catalogOpened(t);
      await o.page.focus('#retry');
      await typeAsScanner(o.page, '8K-22.A');
      await idle(o.page);
      assert.equal((await view(o.page)).line, 'Scanned 8K-22.A: no saved part has this SKU.');
      await o.page.fill('#q', 'ABC-123');
      assert.deepEqual(await view(o.page).then((v) => [v.line, v.marked]), [null, []]);

      await typeAsScanner(o.page, 'ABC-123');
      await idle(o.page);
      assert.deepEqual((await view(o.page)).marked, ['ABC-123']);
      await o.page.keyboard.press('Backspace');
      const seen = await view(o.page);
      assert.deepEqual([seen.search, seen.marked, seen.line], ['ABC-12', [], null]);
    });

    test('a second scan replaces the first', async (t) => {
      const o = await catalogOpened(t);
      await o.page.focus('#retry');
      await typeAsScanner(o.page, '8K-22.A');
      await idle(o.page);
      await typeAsScanner(o.page, 'EB-BG991');
      await idle(o.page);
      const seen = await view(o.page);
      assert.deepEqual([seen.search, seen.marked, seen.line], ['EB-BG991', ['EB-BG991'], null]);
    });

    // Where the page stands before the scan: the top, scrolled to the end of the table, or just
    // opened with the scan in its address (as the error page opens it). The kit's own row is the
    // last that its SKU's search keeps; KIT-77-1 is the first of 31.
    const reveals = [
      { from: 'the top', code: 'KIT-77' },
      { from: 'the end of the table', code: 'KIT-77-1', end: true },
      { from: 'the address', code: 'KIT-77', address: true },
    ];
    for (const c of reveals) {
      test(`the scanned row is brought into view from ${c.from}`, async (t) => {
        const path = c.address ? `index.html?offline&code=${c.code}` : 'index.html?offline';
        const o = await catalogOpened(t, { catalog: kits }, path);
        if (!c.address) {
          await o.page.focus('#retry');
          if (c.end) {
            await o.page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
            await idle(o.page);
          }
          await typeAsScanner(o.page, c.code);
          await idle(o.page);
        }
        const seen = await view(o.page);
        assert.deepEqual(seen.marked, [c.code]);
        assert.equal(seen.inView, true, 'the row is in the view, clear of the pill');
      });
    }

    test('a scan before the catalog is shown is looked up once it is', async (t) => {
      const o = await open(t, { store: (route) => setTimeout(() => route.abort('internetdisconnected').catch(() => {}), 1500) });
      await o.page.goto(`${LOCAL}/index.html`);
      await o.page.locator('#connecting').waitFor();
      await idle(o.page);
      await typeAsScanner(o.page, 'ABC-123');
      await o.page.locator('#offline').waitFor();
      const seen = await view(o.page);
      assert.deepEqual([seen.search, seen.marked], ['ABC-123', ['ABC-123']]);
    });
  });

  describe('the pill', { concurrency: false }, () => {
    const pages = [
      { name: 'the saved catalog', path: 'index.html?offline', ready: '#offline' },
      { name: 'the error page', path: `error.html?reason=network&address=${encodeURIComponent(site + '/cart')}`, ready: '#h:not(:empty)' },
    ];
    for (const p of pages) {
      test(`${p.name} shows the store pages' pill, switched by the menu's script`, async (t) => {
        const o = await open(t);
        await o.page.goto(`${LOCAL}/${p.path}`);
        await o.page.locator(p.ready).waitFor();
        await idle(o.page);
        const pill = () =>
          o.page.evaluate(() => {
            const all = [...document.querySelectorAll('[role=status]')].filter((e) => e.textContent.startsWith('Scanner'));
            if (all.length !== 1) return all.length;
            const box = all[0].getBoundingClientRect();
            const s = getComputedStyle(all[0]);
            return { text: all[0].textContent, left: box.left, bottom: innerHeight - box.bottom, border: s.borderTopColor, z: s.zIndex };
          });
        assert.deepEqual(await pill(), {
          text: 'Scanner mode: scan a label to look it up',
          left: 16,
          bottom: 16,
          border: 'rgb(91, 140, 255)',
          z: '2147483647',
        });
        assert.equal(o.scannerAsked(), 1);
        assert.deepEqual(await o.violations(), [], 'the pill\'s style passes the local pages\' policy');
        // What the menu's Scanner item runs in the page.
        await o.page.evaluate('window.__vlm && window.__vlm.scanner(false)');
        assert.equal(await pill(), 0);
        await o.page.evaluate('window.__vlm && window.__vlm.scanner(true)');
        assert.equal((await pill()).text, 'Scanner mode: scan a label to look it up');
      });
    }

    test('switched off from the menu, a burst on the catalog is typing again', async (t) => {
      const o = await catalogOpened(t);
      await o.page.evaluate('window.__vlm && window.__vlm.scanner(false)');
      await o.page.focus('#q');
      await typeAsScanner(o.page, 'ABC-123');
      await idle(o.page);
      const seen = await view(o.page);
      assert.deepEqual([seen.search, seen.marked, seen.line], ['ABC-123', [], null]);
    });
  });

  describe('on the error page', { concurrency: false }, () => {
    const failed = (o) =>
      o.page.goto(`${LOCAL}/error.html?${new URLSearchParams({ reason: 'network', address: `${site}/cart` })}`);

    for (const [code, marked, line] of [
      ['ABC-123', ['ABC-123'], null],
      ['8K-22.A', [], 'Scanned 8K-22.A: no saved part has this SKU.'],
    ]) {
      test(`a burst of ${code} opens the saved catalog searched for it`, async (t) => {
        const o = await open(t);
        await failed(o);
        await o.page.locator('#h:not(:empty)').waitFor();
        await idle(o.page);
        await typeAsScanner(o.page, code);
        await o.page.waitForURL(`${LOCAL}/index.html?offline&code=${encodeURIComponent(code)}`);
        await o.page.locator('#offline').waitFor();
        const seen = await view(o.page);
        assert.deepEqual([seen.search, seen.marked, seen.line], [code, marked, line]);
        assert.deepEqual(o.storeRequests, [], 'the store is not asked');
        await o.page.goBack();
        assert.match(o.page.url(), /\/error\.html\?/, 'Back returns to the error page');
      });
    }

    test('slow typing is no scan: Enter presses "Try again"', async (t) => {
      const o = await open(t);
      await failed(o);
      await o.page.locator('#h:not(:empty)').waitFor();
      await idle(o.page);
      await typeAsScanner(o.page, 'ABC-123', { delay: 60 });
      await idle(o.page);
      assert.deepEqual(o.storeRequests, [`${site}/cart`]);
    });

    for (const code of ['ABC', 'AB/123', 'x'.repeat(65)]) {
      test(`a code the detector cannot give (${code.slice(0, 8)}) in the address is no scan`, async (t) => {
        const o = await open(t);
        await o.page.goto(`${LOCAL}/index.html?offline&code=${encodeURIComponent(code)}`);
        await o.page.locator('#offline').waitFor();
        const seen = await view(o.page);
        assert.deepEqual([seen.search, seen.line, seen.rows.length], ['', null, 3]);
      });
    }
  });

  describe('when the store answers again', { concurrency: false }, () => {
    const START = Date.UTC(2026, 2, 4, 9, 0, 0);
    // The start page on a paused fake clock, showing the catalog: the store was down.
    const started = async (t) => {
      const o = await open(t);
      await o.page.clock.install({ time: START });
      await o.page.clock.pauseAt(START + 1000);
      await o.page.goto(`${LOCAL}/index.html`);
      await o.page.locator('#offline').waitFor();
      await o.page.focus('#retry');
      await idle(o.page);
      o.entries = await o.page.evaluate(() => history.length);
      return o;
    };
    const storeBack = async (o) => {
      o.setStore(storeAnswering(200));
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
    };

    // A scan made this long before the store answers goes on with the page, or not.
    for (const [ms, goesTo] of [
      [0, scanLookup('ABC-123')],
      [1000, scanLookup('ABC-123')],
      [1001, `${site}/workspace`],
    ]) {
      test(`a scan ${ms} ms before ${goesTo.includes('scan') ? 'is looked up in the store' : 'is not carried'}`, async (t) => {
        const o = await started(t);
        await typeAsScanner(o.page, 'ABC-123');
        await idle(o.page);
        assert.deepEqual((await view(o.page)).marked, ['ABC-123'], 'the catalog showed it first');
        await o.page.clock.runFor(ms);
        await storeBack(o);
        await o.page.waitForURL(goesTo);
        assert.equal(await o.page.evaluate(() => history.length), o.entries, 'the start page left no entry');
      });
    }

    test('a scan while the page is on its way to the workspace is looked up in the store', async (t) => {
      const o = await started(t);
      let held;
      const arrived = new Promise((resolve) => (held = resolve));
      o.setStore((route, request) => {
        if (new URL(request.url()).pathname === '/workspace') return held(route); // answers never
        return storeAnswering(200)(route, request);
      });
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await arrived;
      await typeAsScanner(o.page, '8K-22.A');
      await o.page.waitForURL(scanLookup('8K-22.A'));
      assert.equal(await o.page.evaluate(() => history.length), o.entries, 'the start page left no entry');
    });

    test('a scan while the first probe waits goes on with the page when the store answers', async (t) => {
      let answer;
      const waiting = new Promise((resolve) => (answer = resolve));
      const o = await open(t, { store: (route) => answer(route) });
      await o.page.goto(`${LOCAL}/index.html`);
      await o.page.locator('#connecting').waitFor();
      await idle(o.page);
      await typeAsScanner(o.page, 'EB-BG991');
      await idle(o.page);
      o.setStore(storeAnswering(200));
      await storeAnswering(200)(await waiting, { url: () => `${site}/robots.txt` });
      await o.page.waitForURL(scanLookup('EB-BG991'));
      assert.deepEqual(o.calls, [], 'the catalog was never read');
    });
  });
});
