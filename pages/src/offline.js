// Offline page: the start page and the saved-catalog viewer. It probes the store and replaces
// itself with the store's workspace when the store answers; otherwise, or when opened with the
// query "offline", it shows the saved catalog as a searchable table. In its start role it goes on
// by itself once the store answers again.
import { TableSearch, price, tableRows } from './catalog.js';
import { storeWatch } from './probe.js';
import { WindowedRows } from './windowed.js';

const $ = (id) => document.getElementById(id);

// The shell's page-side command entry point. There is no fallback: outside the shell the call
// fails and the page stays on its "connecting" paragraph.
const invoke = (cmd, args) => globalThis.velmoraShell.invoke(cmd, args);

const store = storeWatch(() => location.replace(`${SITE}/workspace`));

// The script is loaded async, so that the probe goes out as soon as the script is there; the
// page's elements are there once the document has been parsed.
const parsed = new Promise((resolve) => {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', resolve, { once: true });
  else resolve();
});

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

// Gives a drawn row the texts of a table row, changing only those that differ.
function fillRow(tr, row) {
  COLUMNS.forEach((text, k) => {
    const node = tr.cells[k].firstChild;
    const value = text(row);
    if (node.data !== value) node.data = value;
  });
}

// Reads the catalog once; neither a search nor a failed retry reads it again.
async function showOffline() {
  const saved = await invoke('cached_products', {});
  await parsed;
  $('connecting').hidden = true;
  $('offline').hidden = false;
  $('note').textContent = note(saved.at);
  $('empty').hidden = saved.items.length > 0;
  const search = new TableSearch(tableRows(saved.items));
  const windowed = new WindowedRows($('rows'), newRow, fillRow);
  const render = () => windowed.show(search.rows($('q').value));
  $('q').addEventListener('input', render);
  $('retry').addEventListener('click', () => void connect(true));
  render();
  $('q').focus();
}

void connect();
