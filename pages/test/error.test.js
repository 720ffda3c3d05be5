// The error page in a real engine, served like the program serves it (local origin, the program's
// policy header), with a routed store site: what it says for each failure, "Try again", "Saved
// catalog", and going on by itself once the store answers after a network failure.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser, site } from './support/browser.js';
import { LOCAL, openOffline, storeAnswering } from './support/local-origin.js';

const tokens = JSON.parse(readFileSync(new URL('../../packages/ui/tokens.json', import.meta.url)));
const START = Date.UTC(2026, 2, 4, 9, 0, 0);

const errorPage = (query) => `${LOCAL}/error.html?${new URLSearchParams(query)}`;
const failedAt = `${site}/products/usb-c-port?from=search`;

function view(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const texts = (id) => ($(id).hidden ? [] : [...$(id).children].map((e) => e.textContent));
    return {
      heading: $('h').textContent,
      reasons: texts('reasons'),
      advice: texts('advice'),
      warning: $('warning').hidden ? null : $('warning').textContent,
      address: $('address').textContent,
      buttons: [...document.querySelectorAll('button, a')].map((e) => e.textContent),
      focus: document.activeElement?.id ?? '',
    };
  });
}

describe('error page', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  const open = async (t, options) => {
    const o = await openOffline(browser, options);
    t.after(() => o.close());
    return o;
  };

  describe('under the program policy', { concurrency: false }, () => {
    for (const colorScheme of ['light', 'dark']) {
      test(`loads its script and the offline page's stylesheet, ${colorScheme}`, async (t) => {
        const o = await open(t, { context: { colorScheme } });
        await o.page.goto(errorPage({ reason: 'no-answer', address: failedAt }));
        await o.page.locator('#h:not(:empty)').waitFor();
        assert.deepEqual(await o.violations(), []);
        const [bg, fg] = await o.page.evaluate(() => {
          const body = getComputedStyle(document.body);
          return [body.backgroundColor, body.color];
        });
        const rgb = (hex) => `rgb(${hex.slice(1).match(/../g).map((h) => parseInt(h, 16)).join(', ')})`;
        assert.deepEqual([bg, fg], [rgb(tokens[colorScheme].bg), rgb(tokens[colorScheme].fg)]);
        const heights = await o.page.$$eval('#retry, #catalog', (els) => els.map((e) => e.offsetHeight));
        assert.deepEqual(heights, [44, 44], '"Saved catalog" is drawn like the button beside it');
      });
    }
  });

  const certificate = "The store's identity could not be verified: the certificate of store.test is not trusted";
  const noAnswer = [
    'It may be down for a moment, or this computer cannot reach it.',
    'Velmora tries again by itself every 30 seconds, and at once when the network comes back.',
  ];
  const warning = 'Do not enter passwords or card numbers here.';
  const failures = [
    {
      name: 'no network on this computer',
      query: { reason: 'offline', address: failedAt },
      heading: 'There is no network on this computer',
      advice: [
        'Check that the network cable is plugged in or that Wi-Fi is on.',
        'Velmora tries again by itself as soon as the network is back.',
      ],
    },
    {
      name: 'the store does not answer',
      query: { reason: 'no-answer', address: failedAt },
      heading: 'The store does not answer',
      advice: noAnswer,
    },
    {
      name: 'an unknown reason reads as the store not answering',
      query: { reason: 'network', address: failedAt },
      heading: 'The store does not answer',
      advice: noAnswer,
    },
    {
      name: 'an untrusted certificate, with its reasons and dates',
      query: {
        reason: 'certificate',
        address: failedAt,
        problem: 'unknown-issuer,expired',
        from: '2026-03-01T00:00:00Z',
        until: '2026-03-03T12:00:00Z',
      },
      heading: certificate,
      reasons: ['It was not issued by an authority that this computer trusts.', 'It has expired.'],
      advice: ['The certificate is valid from Mar 1, 2026 to Mar 3, 2026.'],
      warning,
    },
    {
      name: 'a certificate for another name',
      query: { reason: 'certificate', address: failedAt, problem: 'other-name' },
      heading: certificate,
      reasons: ['It was issued for another name, not for store.test.'],
      warning,
    },
    {
      name: 'a certificate refused for reasons the page does not know, without readable dates',
      query: { reason: 'certificate', address: failedAt, problem: 'toString,<b>x</b>', from: 'soon' },
      heading: certificate,
      reasons: ['It could not be checked.'],
      warning,
    },
    {
      name: 'a server error without a body',
      query: { reason: 'status', status: '500', address: failedAt },
      heading: 'The store answered with an error (500)',
      advice: [
        'The store has a problem of its own; it is usually over soon.',
        'Velmora tries again by itself in 5 seconds, and waits longer each time.',
      ],
    },
    {
      name: 'a page the store does not have',
      query: { reason: 'status', status: '404', address: failedAt },
      heading: 'The store answered with an error (404)',
      advice: ['The page may have moved. Try again, or go to another area of the store.'],
    },
    {
      name: 'a status that is not one',
      query: { reason: 'status', status: '<b>5</b>', address: failedAt },
      heading: 'The store answered with an error',
      advice: ['The page may have moved. Try again, or go to another area of the store.'],
    },
  ];
  describe('says what failed', { concurrency: false }, () => {
    for (const c of failures) {
      test(c.name, async (t) => {
        const o = await open(t, { context: { timezoneId: 'UTC' } });
        await o.page.goto(errorPage(c.query));
        await o.page.locator('#h:not(:empty)').waitFor();
        assert.deepEqual(await view(o.page), {
          heading: c.heading,
          reasons: c.reasons ?? [],
          advice: c.advice ?? [],
          warning: c.warning ?? null,
          address: failedAt,
          buttons: ['Try again', 'Saved catalog'],
          focus: 'retry',
        });
      });
    }

    test('an address that looks like markup is shown as text', async (t) => {
      const address = `${site}/<img src=x onerror="window.__pwned=1">`;
      const o = await open(t);
      await o.page.goto(errorPage({ reason: 'no-answer', address }));
      await o.page.locator('#h:not(:empty)').waitFor();
      assert.equal((await view(o.page)).address, address);
      assert.equal(await o.page.locator('main img').count(), 0);
      assert.equal(await o.page.evaluate(() => window.__pwned), undefined);
    });
  });

  describe('ways on', { concurrency: false }, () => {
    test('"Try again" loads the failed address in place of the error page', async (t) => {
      const o = await open(t, { store: storeAnswering(200) });
      await o.context.route('http://before.localhost/**', (route) =>
        route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>before</title>' }),
      );
      await o.page.goto('http://before.localhost/');
      await o.page.goto(errorPage({ reason: 'status', status: '500', address: failedAt }));
      const entries = await o.page.evaluate(() => history.length);
      await o.page.click('#retry');
      await o.page.waitForURL(failedAt);
      assert.equal(await o.page.evaluate(() => history.length), entries, 'no history entry is added');
      assert.deepEqual(o.storeRequests, [failedAt]);
      await o.page.goBack();
      assert.equal(o.page.url(), 'http://before.localhost/');
    });

    for (const address of ['https://other.test/x', 'velmora://app/index.html', 'not an address', '']) {
      test(`"Try again" after a failure at ${JSON.stringify(address)} loads the workspace`, async (t) => {
        const o = await open(t, { store: storeAnswering(200) });
        await o.page.goto(errorPage({ reason: 'no-answer', address }));
        await o.page.click('#retry');
        await o.page.waitForURL(`${site}/workspace`);
      });
    }

    test('for a form, "Try again" goes back to the form once the store answers and never loads the address', async (t) => {
      const o = await open(t);
      await o.context.route('http://form.localhost/**', (route) =>
        route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>form</title><textarea></textarea>' }),
      );
      await o.page.goto('http://form.localhost/');
      await o.page.goto(errorPage({ reason: 'no-answer', address: failedAt, form: '1' }));
      await o.page.locator('#h:not(:empty)').waitFor();
      assert.deepEqual((await view(o.page)).advice, [
        'What you typed in the form is kept. Once the store answers, Velmora brings the form back for you to send again.',
      ]);
      await o.page.click('#retry'); // the store is still down: the page stays
      await o.page.waitForTimeout(300);
      assert.equal(o.page.url(), errorPage({ reason: 'no-answer', address: failedAt, form: '1' }));
      o.setStore(storeAnswering(200));
      await o.page.click('#retry');
      await o.page.waitForURL('http://form.localhost/');
      assert.deepEqual(o.storeRequests, [`${site}/robots.txt`, `${site}/robots.txt`], 'only probes');
    });

    test('"Saved catalog" opens the offline page\'s catalog view', async (t) => {
      const o = await open(t);
      await o.page.goto(errorPage({ reason: 'no-answer', address: failedAt }));
      await o.page.click('#catalog');
      await o.page.locator('#offline').waitFor();
      assert.equal(o.page.url(), `${LOCAL}/index.html?offline`);
      assert.deepEqual(o.calls, [{ cmd: 'cached_products', args: {} }]);
    });
  });

  describe('going on by itself', { concurrency: false }, () => {
    // The page on a paused fake clock, the store down.
    const shown = async (t, query) => {
      const o = await open(t);
      await o.page.clock.install({ time: START });
      await o.page.clock.pauseAt(START + 1000);
      await o.page.goto(errorPage(query));
      await o.page.locator('#h:not(:empty)').waitFor();
      return o;
    };
    const probes = (o) => o.storeRequests.filter((u) => u === `${site}/robots.txt`).length;
    // Runs the fake clock on and lets the probe it started fail.
    const runFor = async (o, ms) => {
      await o.page.clock.runFor(ms);
      await o.page.waitForTimeout(100);
    };

    test('after a network failure it probes every 30 s and loads the address once the store answers', async (t) => {
      const o = await shown(t, { reason: 'no-answer', address: failedAt });
      await runFor(o, 29999);
      assert.equal(probes(o), 0, 'no probe before 30 s');
      await runFor(o, 1);
      assert.equal(probes(o), 1);
      await runFor(o, 29999);
      assert.equal(probes(o), 1);
      o.setStore(storeAnswering(200));
      await o.page.clock.runFor(1);
      await o.page.waitForURL(failedAt);
      assert.deepEqual(o.storeRequests.slice(-2), [`${site}/robots.txt`, failedAt]);
    });

    test('after a form failed it goes back to the form once the store answers, never to the address', async (t) => {
      const o = await open(t);
      await o.context.route('http://form.localhost/**', (route) =>
        route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>form</title>' }),
      );
      await o.page.clock.install({ time: START });
      await o.page.goto('http://form.localhost/');
      await o.page.clock.pauseAt(START + 1000);
      await o.page.goto(errorPage({ reason: 'no-answer', address: failedAt, form: '1' }));
      await o.page.locator('#h:not(:empty)').waitFor();
      await runFor(o, 30000);
      assert.equal(probes(o), 1);
      o.setStore(storeAnswering(200));
      await o.page.clock.runFor(30000);
      await o.page.waitForURL('http://form.localhost/');
      assert.equal(o.storeRequests.includes(failedAt), false, 'the address alone is never loaded');
    });

    test('the "online" event probes at once, and the timer goes on 30 s after that probe', async (t) => {
      const o = await shown(t, { reason: 'no-answer', address: failedAt });
      await runFor(o, 10000);
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await runFor(o, 0);
      assert.equal(probes(o), 1);
      await runFor(o, 29999);
      assert.equal(probes(o), 1, 'the timer counts from the last probe');
      await runFor(o, 1);
      assert.equal(probes(o), 2);
      o.setStore(storeAnswering(200));
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await o.page.waitForURL(failedAt);
      assert.equal(probes(o), 3);
    });

    test('with no network on the computer it probes once the network is back', async (t) => {
      const o = await shown(t, { reason: 'offline', address: failedAt });
      o.setStore(storeAnswering(200));
      await o.page.evaluate(() => dispatchEvent(new Event('online')));
      await o.page.waitForURL(failedAt);
      assert.deepEqual(o.storeRequests, [`${site}/robots.txt`, failedAt]);
    });

    test('after a server error it asks again after a pause that doubles while the error lasts', async (t) => {
      const o = await open(t, { store: storeAnswering(200) });
      await o.page.clock.install({ time: START });
      const query = { reason: 'status', status: '503', address: failedAt };
      for (const pause of [5000, 10000, 20000]) {
        await o.page.goto(errorPage(query));   // as the shell opens it after each empty 503
        await o.page.locator('#h:not(:empty)').waitFor();
        assert.match((await view(o.page)).advice[1], new RegExp(`in ${pause / 1000} seconds`));
        await o.page.clock.runFor(pause - 1);
        assert.deepEqual(o.storeRequests, [], `nothing before ${pause} ms`);
        await o.page.clock.runFor(1);
        await o.page.waitForURL(failedAt);
        o.storeRequests.length = 0;
      }
      await o.page.goto(errorPage({ ...query, address: `${site}/cart` }));
      assert.match((await view(o.page)).advice[1], /in 5 seconds/, 'another address starts again');
    });

    // The tab remembers the tries of an address (sessionStorage "velmora-error-tries"); what it
    // remembers of a try a minute ago or more no longer counts.
    for (const [name, ago, pause] of [
      ['a try a moment ago counts on', 2000, 40],
      ['a try a minute ago starts again', 61000, 5],
    ]) {
      test(`after a server error, ${name}`, async (t) => {
        const o = await open(t);
        const query = { reason: 'status', status: '500', address: failedAt };
        await o.page.goto(errorPage({ reason: 'status', status: '404', address: failedAt }));
        await o.page.evaluate(
          ([address, ago]) =>
            sessionStorage.setItem('velmora-error-tries', JSON.stringify({ address, tries: 3, at: Date.now() - ago })),
          [failedAt, ago],
        );
        await o.page.goto(errorPage(query));
        assert.match((await view(o.page)).advice[1], new RegExp(`in ${pause} seconds`));
      });
    }

    test('"Try again" starts the pauses again', async (t) => {
      const o = await open(t, { store: storeAnswering(200) });
      await o.page.clock.install({ time: START });
      const query = { reason: 'status', status: '500', address: failedAt };
      await o.page.goto(errorPage(query));
      await o.page.clock.runFor(5000);
      await o.page.waitForURL(failedAt);
      await o.page.goto(errorPage(query));
      await o.page.click('#retry');
      await o.page.waitForURL(failedAt);
      await o.page.goto(errorPage(query));
      assert.match((await view(o.page)).advice[1], /in 5 seconds/);
    });

    for (const query of [
      { reason: 'certificate', address: failedAt },
      { reason: 'status', status: '404', address: failedAt },
      // a form's server error: asking its address again would lose what was typed
      { reason: 'status', status: '503', address: failedAt, form: '1' },
    ]) {
      test(`after a ${query.reason} failure (${query.status ?? 'no status'}) it never goes on by itself`, async (t) => {
        const o = await shown(t, query);
        await o.page.evaluate(() => dispatchEvent(new Event('online')));
        await runFor(o, 600000);
        assert.deepEqual(o.storeRequests, []);
        assert.equal(o.page.url(), errorPage(query));
      });
    }
  });

  describe('keyboard', { concurrency: false }, () => {
    // Where each press of the key puts the focus, and whether a ring shows it there.
    const stops = async (page, key, count) => {
      const seen = [];
      for (let i = 0; i < count; i++) {
        await page.keyboard.press(key);
        seen.push(
          await page.evaluate(() => {
            const el = document.activeElement;
            const ring = getComputedStyle(el).outlineStyle !== 'none' && el.matches(':focus-visible');
            return `${el.id || el.tagName}${ring ? '' : ' (no ring)'}`;
          }),
        );
      }
      return seen;
    };

    for (const [name, url, ready, tab, shiftTab] of [
      [
        'the error page',
        errorPage({ reason: 'no-answer', address: failedAt }),
        '#h:not(:empty)',
        ['catalog', 'retry', 'catalog', 'retry'],
        ['catalog', 'retry', 'catalog'],
      ],
      [
        'the saved catalog',
        `${LOCAL}/index.html?offline`,
        '#offline:not([hidden])',
        ['retry', 'q', 'retry', 'q'],
        ['retry', 'q', 'retry'],
      ],
    ]) {
      test(`Tab goes round ${name}'s controls, each with its focus ring`, async (t) => {
        const o = await open(t);
        await o.page.goto(url);
        await o.page.locator(ready).waitFor();
        assert.deepEqual(await stops(o.page, 'Tab', tab.length), tab);
        assert.deepEqual(await stops(o.page, 'Shift+Tab', shiftTab.length), shiftTab);
      });
    }
  });
});
