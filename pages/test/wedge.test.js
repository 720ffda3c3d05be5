// The burst detector and the store sync's pure helpers, as tables of cases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Wedge, isCode } from '../src/wedge.js';
import { productSlug, remember } from '../src/sync.js';

// Presses of the characters of `text`, `gap` ms apart, the first at `from`.
function burst(text, from = 1000, gap = 10) {
  return [...text].map((key, i) => ({ key, time: from + i * gap }));
}
const at = (key, time) => [{ key, time }];
const end = (presses) => presses[presses.length - 1].time;

// Each case: the presses fed to one fresh detector and, for every press, the expected result
// as [code, swallow]; `buf` is the buffer afterwards when it matters.
const N = [null, false]; // seen by the page, no code
const S = [null, true]; // withheld, no code
const cases = [
  {
    name: 'first press ever is slow, whatever its time',
    keys: at('A', 0),
    want: [N],
    buf: 'A',
  },
  {
    name: 'four fast characters and a fast Enter scan: 4th and Enter withheld',
    keys: [...burst('AB12'), ...at('Enter', 1040)],
    want: [N, N, N, S, ['AB12', true]],
    buf: '',
  },
  {
    name: 'gaps of exactly 35 ms are one burst',
    keys: [...burst('AB12', 0, 35), ...at('Enter', 140)],
    want: [N, N, N, S, ['AB12', true]],
  },
  {
    name: 'a gap of 35.001 ms starts a new burst',
    keys: [...burst('AB', 0, 35), ...at('1', 70.001), ...at('2', 80.001), ...at('3', 90.001)],
    want: [N, N, N, N, N],
    buf: '123',
  },
  {
    name: 'three fast characters and a fast Enter reach the page',
    keys: [...burst('AB1'), ...at('Enter', 1030)],
    want: [N, N, N, N],
    buf: '',
  },
  {
    name: 'an Enter 36 ms late is not a scan and empties the buffer',
    keys: [...burst('AB12'), ...at('Enter', 1030 + 36)],
    want: [N, N, N, S, N],
    buf: '',
  },
  {
    name: 'a burst outside the code pattern withholds its Enter but yields no code',
    keys: [...burst('AB/12'), ...at('Enter', 1050)],
    want: [N, N, N, S, S, S],
    buf: '',
  },
  {
    name: 'a Shift inside a burst empties the buffer; the burst restarts with the next character',
    keys: [...burst('AB12'), ...at('Shift', 1035), ...burst('CD', 1040)],
    want: [N, N, N, S, N, N, N],
    buf: 'CD',
  },
  {
    name: 'a named key keeps the following characters fast',
    keys: [...at('A', 0), ...at('Tab', 30), ...at('B', 60)],
    want: [N, N, N],
    buf: 'B',
  },
  {
    name: 'a character right after Enter is fast and starts the next buffer alone',
    keys: [...burst('AB12'), ...at('Enter', 1040), ...at('X', 1050)],
    want: [N, N, N, S, ['AB12', true], N],
    buf: 'X',
  },
  {
    name: 'a key value of two code units is a named key',
    keys: [...burst('AB12'), ...at('\u{1F600}', 1040)],
    want: [N, N, N, S, N],
    buf: '',
  },
];

for (const c of cases) {
  test(`wedge: ${c.name}`, () => {
    const w = new Wedge();
    const got = c.keys.map((k) => {
      const r = w.feed(k);
      return [r.code, r.swallow];
    });
    assert.deepEqual(got, c.want);
    if (c.buf !== undefined) assert.equal(w.buf, c.buf);
    assert.equal(w.last, end(c.keys));
  });
}

// Long bursts: characters from the code alphabet, 5 ms apart, then a fast Enter.
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-';
const long = (n) => Array.from({ length: n }, (_, i) => ALPHABET[i % ALPHABET.length]).join('');
const longCases = [
  { name: '64 characters are one code', text: long(64), code: long(64), enter: true },
  { name: '65 characters: the 65th restarts the buffer and is seen', text: long(65), code: null, enter: false },
  { name: '70 characters yield the last 6', text: long(70), code: long(70).slice(64), enter: true },
];
for (const c of longCases) {
  test(`wedge: ${c.name}`, () => {
    const w = new Wedge();
    const keys = burst(c.text, 0, 5);
    const swallowed = keys.map((k) => w.feed(k).swallow);
    // withheld from the 4th character on, and again from the 4th after each restart at 64
    const want = [...c.text].map((_, i) => i % 64 >= 3);
    assert.deepEqual(swallowed, want);
    const r = w.feed({ key: 'Enter', time: end(keys) + 5 });
    assert.equal(r.code, c.code);
    assert.equal(r.swallow, c.enter);
  });
}

test('wedge: reset discards a half-read burst and makes the next press slow', () => {
  const w = new Wedge();
  for (const k of burst('AB1')) w.feed(k);
  w.reset();
  assert.equal(w.buf, '');
  assert.equal(w.last, -Infinity);
  // fast relative to the last press before reset, yet slow now
  assert.deepEqual(w.feed({ key: '2', time: 1025 }), { code: null, swallow: false });
  assert.equal(w.buf, '2');
});

const slugs = [
  ['/products/usb-c-port', 'usb-c-port'],
  ['/products/usb-c-port/', 'usb-c-port'],
  ['/products/a', 'a'],
  ['/products/' + 'a'.repeat(120), 'a'.repeat(120)],
  ['/products/' + 'a'.repeat(121), null],
  ['/products/USB-C', null],
  ['/products/a/b', null],
  ['/products/', null],
  ['/products', null],
  ['/products/usb-c-port//', null],
  ['/products/usb_c', null],
  ['/products/usb%20c', null],
  ['/shop/products/usb-c', null],
];
for (const [path, want] of slugs) {
  test(`productSlug: ${path.length > 40 ? path.slice(0, 40) + '…' : path} -> ${want && want.length > 20 ? want.length + ' chars' : want}`, () => {
    assert.equal(productSlug(path), want);
  });
}

// isCode: exactly the texts a completed scan can give.
const codes = [
  ['8K-22.A', true],
  ['AB12', true],
  ['AB1', false],
  ['x'.repeat(64), true],
  ['x'.repeat(65), false],
  ['AB/12', false],
  ['AB 12', false],
  ['', false],
];
for (const [text, want] of codes) {
  test(`isCode: ${text.length > 12 ? text.length + ' characters' : JSON.stringify(text)} -> ${want}`, () => {
    assert.equal(isCode(text), want);
    // The detector agrees: fed as one fast burst ended by Enter, the text is its code or none.
    const wedge = new Wedge();
    const presses = [...burst(text), { key: 'Enter', time: 1000 + text.length * 10 }];
    const last = presses.map((k) => wedge.feed(k)).at(-1);
    assert.equal(last.code, want ? text : null);
  });
}

const twenty = Array.from({ length: 20 }, (_, i) => `p${i + 1}`);
const remembered = [
  { name: 'into an empty list', list: [], slug: 'a', want: ['a'] },
  { name: 'a new slug goes in front', list: ['b', 'c'], slug: 'a', want: ['a', 'b', 'c'] },
  { name: 'a listed slug moves to the front, once', list: ['b', 'a', 'c'], slug: 'a', want: ['a', 'b', 'c'] },
  { name: 'the front slug stays alone in front', list: ['a', 'b'], slug: 'a', want: ['a', 'b'] },
  { name: 'a 21st slug drops the oldest', list: twenty, slug: 'new', want: ['new', ...twenty.slice(0, 19)] },
  { name: 'reopening a listed one of 20 keeps all 20', list: twenty, slug: 'p20', want: ['p20', ...twenty.slice(0, 19)] },
  { name: 'a given max cuts the list', list: ['b', 'c', 'd'], slug: 'a', max: 2, want: ['a', 'b'] },
];
for (const c of remembered) {
  test(`remember: ${c.name}`, () => {
    const before = [...c.list];
    assert.deepEqual(remember(c.list, c.slug, c.max), c.want);
    assert.deepEqual(c.list, before, 'the given list is left unchanged');
  });
}
