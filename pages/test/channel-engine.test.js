// The page-command channel's two built scripts in a real engine: the entry point in the page and
// its private-world counterpart, here run in the same world with a fake native handler standing
// in for the shell's. What the handler receives and how its answers come back to the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { launchBrowser, distDir, site } from './support/browser.js';

const entryPointPath = join(distDir, 'entry_point.js');
const privateWorldPath = join(distDir, 'private_world.js');

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const html = (body) => ({ status: 200, contentType: 'text/html', body: `<!doctype html><html><body>${body}</body></html>` });

// The most a call may carry here; the shell defines the core's limit before the private world.
const LIMIT = 200;

// The fake native handler: like the shell's, it takes the arguments as JSON text and gives its
// answer as {text, next}, JSON text in parts, `next` the ticket of the next part (0 after the
// last), which the private world asks for with {part, href}. It records every message, a call
// with its arguments parsed and whether they came as text, and answers { echoed: arguments },
// "answered" once the page calls window.release() (command "held"),
// a text of its own (command "text"), the text of window.longAnswer in parts of `size` code
// units (command "parts"; with `lose`, the rest is not kept), or throws ("fails").
function fakeHandler(limit) {
  window.MAX_PAGE_CALL_BYTES = limit;
  window.received = [];
  const kept = new Map();
  let tickets = 0;
  const give = (text, size, lose) => {
    if (text.length <= size) return { text, next: 0 };
    const next = ++tickets;
    if (!lose) kept.set(next, { rest: text.slice(size), size });
    return { text: text.slice(0, size), next };
  };
  window.webkit = {
    messageHandlers: {
      velmora: {
        async postMessage(message) {
          if ('part' in message) {
            window.received.push({ part: message.part, href: message.href });
            const part = kept.get(message.part);
            if (!part) throw new Error(`no answer part ${message.part} is kept for this page`);
            kept.delete(message.part);
            return give(part.rest, part.size);
          }
          const { cmd, args, href } = message;
          window.received.push({ cmd, args: JSON.parse(args), href, text: typeof args === 'string' });
          if (cmd === 'fails') throw new Error('cache_products: `items` is missing');
          if (cmd === 'held') {
            await new Promise((resolve) => (window.release = resolve));
            return { text: '"answered"', next: 0 };
          }
          if (cmd === 'text') return { text: JSON.parse(args).answer, next: 0 };
          if (cmd === 'parts') {
            const { size, lose } = JSON.parse(args);
            return give(window.longAnswer, size, lose);
          }
          return { text: JSON.stringify({ echoed: JSON.parse(args) }), next: 0 };
        },
      },
    },
  };
}

// A page at `url` (framing `frame` when given) with the channel in its top frame and in frames.
async function channelPage(t, { frame } = {}) {
  const context = await browser.newContext();
  t.after(() => context.close());
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === `${site}/page`) return route.fulfill(html(frame ? `<iframe src="${frame}"></iframe>` : '<p>page</p>'));
    return route.fulfill(html('<p>frame</p>'));
  });
  await context.addInitScript(fakeHandler, LIMIT);
  await context.addInitScript({ path: privateWorldPath });
  await context.addInitScript({ path: entryPointPath });
  const page = await context.newPage();
  await page.goto(`${site}/page`);
  return page;
}

test('invoke carries the command, its arguments and the document address, and resolves with the answer', async (t) => {
  const page = await channelPage(t);
  const value = await page.evaluate(() => window.velmoraShell.invoke('notify', { title: 't', body: 'b' }));
  assert.deepEqual(value, { echoed: { title: 't', body: 'b' } });
  assert.deepEqual(await page.evaluate(() => window.received), [
    { cmd: 'notify', args: { title: 't', body: 'b' }, href: `${site}/page`, text: true },
  ]);
});

test('the native answer is JSON text, parsed into the value the page gets; other text rejects', async (t) => {
  const page = await channelPage(t);
  const outcomes = await page.evaluate(() =>
    Promise.all(
      ['{"at":"","items":[{"sku":"é-\\u00e9","n":[1,null,true]}]}', 'null', '"1.0.0"', 'not json'].map((answer) =>
        window.velmoraShell.invoke('text', { answer }).then(
          (value) => ({ value }),
          (error) => ({ error: error instanceof Error }),
        ),
      ),
    ),
  );
  assert.deepEqual(outcomes, [
    { value: { at: '', items: [{ sku: 'é-é', n: [1, null, true] }] } },
    { value: null },
    { value: '1.0.0' },
    { error: true },
  ]);
});

test('a long answer is asked for part by part and parsed whole; a refused part rejects the call', async (t) => {
  const page = await channelPage(t);
  const value = { at: 'é', items: Array.from({ length: 5 }, (_, k) => ({ sku: `S-${k}`, name: '\u20ac"\\' })) };
  const answer = JSON.stringify(value);
  const size = 16;
  const outcomes = await page.evaluate(
    async ([answer, size]) => {
      window.longAnswer = answer;
      const call = (lose) =>
        window.velmoraShell.invoke('parts', { size, lose }).then(
          (got) => ({ got }),
          (error) => ({ error: error.message }),
        );
      return [await call(false), await call(true)];
    },
    [answer, size],
  );
  const count = Math.ceil(answer.length / size);
  assert.deepEqual(outcomes, [{ got: value }, { error: `no answer part ${count} is kept for this page` }]);
  const parts = (await page.evaluate(() => window.received)).filter((m) => 'part' in m);
  assert.deepEqual(parts.map((m) => m.part), [...Array.from({ length: count - 1 }, (_, k) => k + 1), count]);
  assert.ok(parts.every((m) => m.href === `${site}/page`));
});

test('each part of a long answer goes on to the page world by itself, the last one marked', async (t) => {
  const page = await channelPage(t);
  const answer = JSON.stringify({ items: Array.from({ length: 40 }, (_, k) => `\u20ac${k}`) });
  const size = 32;
  const seen = await page.evaluate(
    async ([answer, size]) => {
      window.longAnswer = answer;
      // What the page world is given.
      const seen = [];
      addEventListener('message', (event) => {
        if (event.data && event.data.__velmoraReply) seen.push({ more: event.data.more, text: event.data.text });
      });
      const value = await window.velmoraShell.invoke('parts', { size });
      // The last part's event reaches this listener after the call has settled.
      await new Promise((resolve) => setTimeout(resolve));
      return { value, seen };
    },
    [answer, size],
  );
  const count = Math.ceil(answer.length / size);
  assert.deepEqual(seen.value, JSON.parse(answer));
  assert.equal(seen.seen.length, count);
  assert.equal(seen.seen.map((m) => m.text).join(''), answer);
  assert.deepEqual(seen.seen.map((m) => m.more), [...Array(count - 1).fill(true), false]);
});

test('a part refused midway rejects the call, and what came before it reaches no later call', async (t) => {
  const page = await channelPage(t);
  const outcomes = await page.evaluate(async () => {
    window.longAnswer = JSON.stringify({ long: 'x'.repeat(100) });
    const lost = await window.velmoraShell.invoke('parts', { size: 10, lose: true }).then(
      () => 'resolved',
      (error) => error.message,
    );
    return [lost, await window.velmoraShell.invoke('text', { answer: '[1]' })];
  });
  assert.deepEqual(outcomes, ['no answer part 1 is kept for this page', [1]]);
});

test('replies a frame posts to the page, parts and last, settle no call of the page', async (t) => {
  const page = await channelPage(t, { frame: 'https://other.test/frame' });
  const frame = page.frames().find((f) => f.url() === 'https://other.test/frame');
  const pending = page.evaluate(() => window.velmoraShell.invoke('held', {}));
  await page.waitForFunction(() => window.release);
  await frame.evaluate(() => {
    for (const [more, text] of [[true, '"from the '], [false, 'frame"']])
      window.parent.postMessage({ __velmoraReply: true, id: 1, ok: true, more, text }, '*');
  });
  await page.evaluate(() => window.release());
  assert.equal(await pending, 'answered');
});

test('a call over the limit is refused without reaching the handler, counted in UTF-8 bytes', async (t) => {
  const page = await channelPage(t);
  // What is left for the title after the address, the name and the argument text's punctuation;
  // "é" is one code unit and two bytes, so `wide` of them fit in code units but not in bytes.
  const room = LIMIT - `${site}/page`.length - 'notify'.length - '{"title":""}'.length;
  const wide = Math.floor(room / 2) + 1;
  const outcomes = await page.evaluate(async ([room, wide]) => {
    const call = (title) => window.velmoraShell.invoke('notify', { title }).then(() => 'ok', (e) => e.message);
    return [await call('x'.repeat(room)), await call('x'.repeat(room + 1)), await call('\u00e9'.repeat(wide))];
  }, [room, wide]);
  const over = (bytes) => `page call too large: ${bytes} bytes, at most ${LIMIT}`;
  assert.deepEqual(outcomes, ['ok', over(LIMIT + 1), over(LIMIT - room + 2 * wide)]);
  assert.equal(await page.evaluate(() => window.received.length), 1);
});

test('arguments that are not JSON are refused without reaching the handler', async (t) => {
  const page = await channelPage(t);
  const outcome = await page.evaluate(() => {
    const args = {};
    args.self = args;
    return window.velmoraShell.invoke('notify', args).then(() => 'ok', (e) => e.name || 'refused');
  });
  assert.notEqual(outcome, 'ok');
  assert.deepEqual(await page.evaluate(() => window.received), []);
});

test('invoke without arguments sends an empty object', async (t) => {
  const page = await channelPage(t);
  assert.deepEqual(await page.evaluate(() => window.velmoraShell.invoke('app_version')), { echoed: {} });
});

test('a rejection reaches the page as an Error with the native text', async (t) => {
  const page = await channelPage(t);
  const outcome = await page.evaluate(() =>
    window.velmoraShell.invoke('fails', {}).then(
      () => 'resolved',
      (error) => [error instanceof Error, error.message],
    ));
  assert.deepEqual(outcome, [true, 'cache_products: `items` is missing']);
});

test('calls made at once are answered each to its own caller', async (t) => {
  const page = await channelPage(t);
  const values = await page.evaluate(() =>
    Promise.all([1, 2, 3].map((n) => window.velmoraShell.invoke('n', { n }))));
  assert.deepEqual(values, [{ echoed: { n: 1 } }, { echoed: { n: 2 } }, { echoed: { n: 3 } }]);
});

test('a page cannot replace the entry point', async (t) => {
  const page = await channelPage(t);
  const same = await page.evaluate(() => {
    const before = window.velmoraShell;
    try {
      window.velmoraShell = { invoke: () => 'forged' };
    } catch {
      // strict code throws; either way nothing changes
    }
    return window.velmoraShell === before && Object.isFrozen(before);
  });
  assert.equal(same, true);
});

test('a frame reaches nothing: neither its own calls nor a message it posts to the page', async (t) => {
  const page = await channelPage(t, { frame: 'https://other.test/frame' });
  const frame = page.frames().find((f) => f.url() === 'https://other.test/frame');
  await frame.evaluate(() => {
    window.parent.postMessage({ __velmoraCall: true, id: 98, cmd: 'from_frame', args: {} }, '*');
    // The channel does not answer in frames: this call stays pending.
    window.velmoraShell.invoke('in_frame', {});
  });
  // Messages are handled in order, so a call of the page afterwards comes after both.
  await page.evaluate(() => window.velmoraShell.invoke('after', {}));
  assert.deepEqual(await page.evaluate(() => window.received.map((m) => m.cmd)), ['after']);
});
