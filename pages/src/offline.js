// Offline page: the start page and the saved-catalog viewer. It probes the store and replaces
// itself with the store's workspace when the store answers; otherwise, or when opened with the
// query "offline", it shows the saved catalog as a searchable table. In its start role it goes on
// by itself once the store answers again. In scanner mode a scanned code becomes the search and
// its row is marked; the query "code" (from the error page) is such a scan.
import { TableSearch, money, price, tableRows } from './catalog.js';
import { invoke, localScanner } from './local_scanner.js';
import { lookupAddress } from './scanner.js';
import { storeWatch } from './probe.js';
import { keepTabOnPage } from './tab_ring.js';
import { WindowedRows } from './windowed.js';
import { isCode } from './wedge.js';

const $ = (id) => document.getElementById(id);

// A scan made this shortly before the store answers again goes on with the page: it is looked up
// on the store's scan page rather than lost with the catalog.
const CARRY_MS = 1000;
// Room kept above and below the row of a scan brought into view: the scanner pill lies at the
// bottom of the window.
const REVEAL_MARGIN_PX = 80;
// The least height of a table row (a line of 21 px and 20 px of padding, offline.css), by
// which the rows that fill the first screen are counted: those are drawn before the whole
// table is made.
const ROW_PX = 41;

// The latest scan: its code, when it was made (ms), and whether the catalog has shown it. A
// scan made before the catalog is shown waits for it.
let scan = null;
let lookUp = null; // shows a scan in the catalog, once the catalog is shown

const store = storeWatch(() => {
  const carried = scan && (!scan.shown || Date.now() - scan.at <= CARRY_MS);
  scanner.leave(carried ? lookupAddress(scan.code) : `${SITE}/workspace`);
});

// The script is loaded async, so that the probe goes out as soon as the script is there; the
// page's elements are there once the document has been parsed.
const parsed = new Promise((resolve) => {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', resolve, { once: true });
  else resolve();
});

// Rows have their places only once the stylesheet is in, which the document's load waits for.
const loaded = new Promise((resolve) => {
  if (document.readyState === 'complete') resolve();
  else addEventListener('load', resolve, { once: true });
});
// Once the page has next been drawn. WebKit brings a field that has just been given the focus
// into view when it next draws the page (with or without preventScroll): a row brought into
// view before then is scrolled away again.
const drawn = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

let when = null; // made on first use: the start page that goes on to the store never needs it

async function connect(force = false) {
  if (!force && new URLSearchParams(location.search).has('offline')) {
    await showOffline();
    return;
  }
  const reached = store.probe();
  await parsed;
  $('connecting').hidden = false;
  if (await reached) return;
  if ($('offline').hidden) {
    store.watch();
    await showOffline();
  } else {
    $('connecting').hidden = true;
  }
}

// The time of the last save as the note words it, or "" when there is none. The stamp is the
// store's text; one that is not a date is left out rather than breaking the page.
function savedWhen(at) {
  const date = at ? new Date(at) : null;
  if (!date || Number.isNaN(date.getTime())) return '';
  when ??= new Intl.DateTimeFormat('en-US', { dateStyle: 'medium', timeStyle: 'short' });
  return when.format(date);
}

function note(at) {
  if (navigator.onLine) return 'The parts you viewed most recently, saved on this computer.';
  const date = savedWhen(at);
  return (
    'You are offline. These are the parts you viewed most recently' +
    (date ? `, last saved ${date}` : '') +
    '. Prices are base prices from then; your price and stock may differ, so check online before ordering.'
  );
}

// The table's columns: SKU in mono, part, price in a number cell, stock.
const COLUMNS = [(row) => row.sku, (row) => row.part, price, (row) => row.stock];
const COLUMN_CLASSES = ['mono', '', 'num', ''];

// An empty drawn row of the table: four cells, each with a text.
function newRow() {
  const tr = document.createElement('tr');
  for (const className of COLUMN_CLASSES) {
    const td = tr.insertCell();
    if (className) td.className = className;
    td.append('');
  }
  return tr;
}

let marked = ''; // the scanned SKU in lower case, whose rows are marked; '' for none

// Gives a drawn row the texts of a table row, changing only those that differ, and marks it
// when its SKU is the scanned one.
function fillRow(tr, row) {
  COLUMNS.forEach((text, k) => {
    const node = tr.cells[k].firstChild;
    const value = text(row);
    if (node.data !== value) node.data = value;
  });
  const scanned = marked !== '' && row.sku.toLowerCase() === marked;
  if (tr.classList.contains('scanned') !== scanned) {
    tr.classList.toggle('scanned', scanned);
    // An empty aria-current counts as false.
    if (scanned) tr.setAttribute('aria-current', 'true');
    else tr.removeAttribute('aria-current');
  }
}

// The line under the search that says a scanned code is not in the catalog, or nothing.
function notFound(code) {
  const line = $('scan');
  line.hidden = code === null;
  if (code === null) {
    line.replaceChildren();
    return;
  }
  const sku = document.createElement('span');
  sku.className = 'mono';
  sku.textContent = code;
  line.replaceChildren('Scanned ', sku, ': no saved part has this SKU.');
}

// Reads the catalog once; neither a search nor a failed retry reads it again.
async function showOffline() {
  const reading = invoke('cached_products', {});
  // The price format costs several ms to make; it is made while the catalog comes, once the
  // call has gone out (a task after the call's message to the private world).
  setTimeout(() => money(0));
  const saved = await reading;
  await parsed;
  $('connecting').hidden = true;
  $('offline').hidden = false;
  $('note').textContent = note(saved.at);
  $('empty').hidden = saved.items.length > 0;
  // The first screen's rows are drawn first; the whole table and its search are made once the
  // page has been drawn, or as soon as a search or a scan needs them.
  let search = null;
  const searched = () => (search ??= new TableSearch(tableRows(saved.items)));
  const firstScreen = tableRows(saved.items, Math.ceil(innerHeight / ROW_PX) + 1);
  const windowed = new WindowedRows($('rows'), newRow, fillRow);
  const render = () => {
    const query = $('q').value;
    windowed.show(search || query.trim() ? searched().rows(query) : firstScreen);
  };
  // A search typed or changed by the user ends what a scan showed.
  $('q').addEventListener('input', () => {
    marked = '';
    notFound(null);
    render();
  });
  $('retry').addEventListener('click', () => void connect(true));
  // A scan is typed into the search: the rows it keeps are drawn, the first whose SKU is the
  // code (in any letter case) is brought into view, and every such row is marked. The row is
  // placed once the rows have their places, the pill its room below them and the search field
  // its focus (a scan in the address comes before all three), unless the search has changed by
  // then.
  lookUp = () => {
    const shown = scan;
    shown.shown = true;
    $('q').value = shown.code;
    marked = shown.code.toLowerCase();
    const rows = searched().rows(shown.code);
    windowed.show(rows);
    const at = rows.findIndex((row) => row.sku.toLowerCase() === marked);
    notFound(at >= 0 ? null : shown.code);
    if (at >= 0) {
      Promise.all([loaded, scanner.settled]).then(drawn).then(() => {
        if (scan === shown && marked !== '') windowed.reveal(at, REVEAL_MARGIN_PX);
      });
    }
  };
  $('q').focus();
  if (scan) lookUp();
  else render();
  if (search) return;
  await drawn();
  searched();
  if (windowed.shown === firstScreen) render();
}

// The error page opens the catalog with the code scanned there.
const asked = new URLSearchParams(location.search).get('code');
if (asked !== null && isCode(asked)) scan = { code: asked, at: Date.now(), shown: false };

keepTabOnPage();
void connect();
const scanner = localScanner((code) => {
  scan = { code, at: Date.now(), shown: false };
  lookUp?.();
});
