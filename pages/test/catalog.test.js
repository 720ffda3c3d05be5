// The saved-catalog table's formatting and search, under node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TableSearch, money, price, tableRows } from '../src/catalog.js';

const moneyCases = [
  { name: 'null price is on request', cents: null, want: 'On request' },
  { name: 'absent price reads as null', cents: undefined, want: 'On request' },
  { name: 'zero cents', cents: 0, want: '$0.00' },
  { name: 'single cent', cents: 1, want: '$0.01' },
  { name: 'dollars and cents', cents: 1999, want: '$19.99' },
  { name: '12345 cents', cents: 12345, want: '$123.45' },
  { name: 'thousands are grouped', cents: 100000000, want: '$1,000,000.00' },
];

for (const { name, cents, want } of moneyCases) {
  test(`money: ${name}`, () => assert.equal(money(cents), want));
}

const variant = (sku, name, cents, stock) => ({ sku, name, base_price_cents: cents, stock });

const screen = {
  slug: 'iphone-13-oled-screen',
  name: 'iPhone 13 OLED Screen',
  category: 'Screens',
  variants: [
    variant('ABC-123', 'Black', 8950, 'In stock'),
    variant('ABC-124', '', null, ''),
  ],
};
const battery = {
  slug: 'galaxy-s21-battery',
  name: 'Galaxy S21 Abc Battery',
  category: 'Batteries',
  variants: [variant('EB-BG991', 'Service pack', 2450, '12 left')],
};
const bare = { slug: 'pixel-7-port', name: 'Pixel 7 Charging Port', category: 'Ports', variants: [] };
const priced = {
  slug: 'usb-c-flex',
  name: 'USB-C Flex Cable',
  category: 'Ports',
  variants: [variant('FLX-9', 'Gold', 450, 'Low stock'), variant('FLX-10', 'Silver', 9999, 'In stock')],
};

const rowCases = [
  {
    name: 'empty catalog gives no rows',
    products: [],
    search: '',
    want: [],
  },
  {
    name: 'one row per variant in catalog order, empty variant name shows the product alone',
    products: [screen, battery],
    search: '',
    want: [
      { sku: 'ABC-123', part: 'iPhone 13 OLED Screen — Black', price: '$89.50', stock: 'In stock' },
      { sku: 'ABC-124', part: 'iPhone 13 OLED Screen', price: 'On request', stock: 'Unknown' },
      { sku: 'EB-BG991', part: 'Galaxy S21 Abc Battery — Service pack', price: '$24.50', stock: '12 left' },
    ],
  },
  {
    name: 'a product without variants gives no row',
    products: [bare, battery],
    search: '',
    want: [{ sku: 'EB-BG991', part: 'Galaxy S21 Abc Battery — Service pack', price: '$24.50', stock: '12 left' }],
  },
  {
    name: 'white space alone is an empty query',
    products: [battery],
    search: ' \t ',
    want: [{ sku: 'EB-BG991', part: 'Galaxy S21 Abc Battery — Service pack', price: '$24.50', stock: '12 left' }],
  },
  {
    name: 'query with spaces and capitals matches SKU or part name',
    products: [screen, battery, priced],
    search: '  aBc ',
    want: [
      { sku: 'ABC-123', part: 'iPhone 13 OLED Screen — Black', price: '$89.50', stock: 'In stock' },
      { sku: 'ABC-124', part: 'iPhone 13 OLED Screen', price: 'On request', stock: 'Unknown' },
      { sku: 'EB-BG991', part: 'Galaxy S21 Abc Battery — Service pack', price: '$24.50', stock: '12 left' },
    ],
  },
  {
    name: 'variant name is searched as part of the part name',
    products: [screen, priced],
    search: 'SILVER',
    want: [{ sku: 'FLX-10', part: 'USB-C Flex Cable — Silver', price: '$99.99', stock: 'In stock' }],
  },
  {
    name: 'price text is not searched',
    products: [screen, priced],
    search: '$4.50',
    want: [],
  },
  {
    name: 'stock text is not searched',
    products: [screen, priced],
    search: 'low stock',
    want: [],
  },
  {
    name: 'the shown "Unknown" stock is not searched either',
    products: [screen],
    search: 'unknown',
    want: [],
  },
  {
    name: 'the shown "On request" price is not searched either',
    products: [screen],
    search: 'request',
    want: [],
  },
];

// The four texts of each row a search keeps, as the table draws them.
const shown = (products, search) =>
  new TableSearch(tableRows(products)).rows(search).map((row) => ({ sku: row.sku, part: row.part, price: price(row), stock: row.stock }));

for (const { name, products, search, want } of rowCases) {
  test(`rows: ${name}`, () => assert.deepEqual(shown(products, search), want));
}

test('rows: one table serves every search, and a search keeps its rows in table order', () => {
  const table = tableRows([screen, battery, priced]);
  const search = new TableSearch(table);
  const kept = search.rows('abc');
  assert.deepEqual(kept.map((row) => table.indexOf(row)), [0, 1, 2]);
  assert.equal(search.rows(''), table, 'an empty search keeps the table itself');
});

// Texts that a joined search text could get wrong: a match across the SKU and the part name or
// across two rows, a lower-case form longer than the text (İ), characters of two code units,
// and line breaks inside the texts themselves.
const tricky = {
  slug: 'tricky',
  name: 'İstanbul 🔋 Part',
  category: 'Misc',
  variants: [
    variant('AB-1', 'cd', 100, ''),
    variant('EF-2', '', 200, ''),
    variant('GH\n3', 'line\nbreak', 300, ''),
    variant('🔋-4', 'İİ end', 400, ''),
    variant('İX-5', 'x', 500, ''),
  ],
};
const many = {
  slug: 'many',
  name: 'Filler',
  category: 'Misc',
  variants: Array.from({ length: 40 }, (_, k) => variant(`F-${k}`, `v${k % 7}`, k, '')),
};
const plainRows = (table, search) => {
  const query = search.trim().toLowerCase();
  return table.filter((row) => row.sku.toLowerCase().includes(query) || row.part.toLowerCase().includes(query));
};

// Each case is a sequence of searches, as typing and erasing give them: every search must keep
// what a plain look through every row keeps, whatever the searches before it kept.
const searchCases = [
  { name: 'typing on narrows what the query before kept', searches: ['f', 'f-', 'f-1', 'f-12', 'f-1', 'f-', 'f', ''] },
  { name: 'erasing back returns the rows kept before', searches: ['v3', 'v', 'v3', 'f-3', 'f-', 'f-3'] },
  { name: 'a new query inside an earlier one is not narrowed from it', searches: ['f-12', '2', '-1', '1'] },
  { name: 'no match across SKU and part name', searches: ['1İ', '-1i', 'ab-1i̇stanbul', 'ef-2i', 'p\n'] },
  { name: 'no match across two rows', searches: ['cdef', 'partef', 'dl', 'nd', 'rtİx'] },
  { name: 'a lower case longer than the text keeps rows in place', searches: ['i̇i̇', 'i̇i̇ end', 'x-5', 'i̇x', 'x'] },
  { name: 'characters of two code units', searches: ['🔋', '🔋-', '🔋-4', '\udd0b', 'n \ud83d'] },
  { name: 'line breaks in the texts and in the query', searches: ['1\ni̇', 'cd\nef', 'gh\n3', 'gh', 'line\nb', '3\nl', '\n', 'h\n'] },
  { name: 'more recent searches than are kept', searches: [...Array.from({ length: 20 }, (_, k) => `f-${k}`), 'f-1', 'f-19', 'f'] },
];

for (const { name, searches } of searchCases) {
  test(`search: ${name}`, () => {
    const table = tableRows([tricky, many, tricky]);
    const search = new TableSearch(table);
    for (const q of searches) {
      assert.deepEqual(search.rows(q).map((row) => row.sku), plainRows(table, q).map((row) => row.sku), JSON.stringify(q));
    }
  });
}
