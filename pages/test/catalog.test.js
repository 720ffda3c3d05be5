// The saved-catalog table's formatting and search, under node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { money, price, rows, tableRows } from '../src/catalog.js';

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
  rows(tableRows(products), search).map((row) => ({ sku: row.sku, part: row.part, price: price(row), stock: row.stock }));

for (const { name, products, search, want } of rowCases) {
  test(`rows: ${name}`, () => assert.deepEqual(shown(products, search), want));
}

test('rows: one table serves every search, and a search keeps its rows in table order', () => {
  const table = tableRows([screen, battery, priced]);
  const kept = rows(table, 'abc');
  assert.deepEqual(kept.map((row) => table.indexOf(row)), [0, 1, 2]);
  assert.equal(rows(table, ''), table, 'an empty search keeps the table itself');
});
