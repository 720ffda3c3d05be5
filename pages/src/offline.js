// Offline page: the start page and the saved-catalog viewer. It probes the store and replaces
// itself with the store's workspace when the store answers; otherwise, or when opened with the
// query "offline", it shows the saved catalog as a searchable table. In its start role it goes on
// by itself once the store answers again.
import { price, rows, tableRows } from './catalog.js';
import { storeWatch } from './probe.js';
import { WindowedRows } from './windowed.js';

const $ = (id) => document.getElementById(id);

// The shell's page-side command entry point. There is no fallback: outside the shell the call
// fails and the page stays on its "connecting" paragraph.
const invoke = (cmd, args) => globalThis.velmoraShell.invoke(cmd, args);

const store = storeWatch(() => location.replace(`${SITE}/workspace`));

const when = new Intl.DateTimeFormat('en-US', { dateStyle: 'medium', timeStyle: 'short' });

async function connect(force = false) {
  if (!force && new URLSearchParams(location.search).has('offline')) {
    await showOffline();
    return;
  }
  $('connecting').hidden = false;
  if (await store.probe()) return;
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
  return date && !Number.isNaN(date.getTime()) ? when.format(date) : '';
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

// One drawn row of the table: four text cells, SKU in mono and price in a number cell.
function tableRow(row) {
  const tr = document.createElement('tr');
  for (const [text, className] of [[row.sku, 'mono'], [row.part], [price(row), 'num'], [row.stock]]) {
    const td = document.createElement('td');
    if (className) td.className = className;
    td.textContent = text;
    tr.append(td);
  }
  return tr;
}

// Reads the catalog once; neither a search nor a failed retry reads it again.
async function showOffline() {
  const saved = await invoke('cached_products', {});
  $('connecting').hidden = true;
  $('offline').hidden = false;
  $('note').textContent = note(saved.at);
  $('empty').hidden = saved.items.length > 0;
  const table = tableRows(saved.items);
  const windowed = new WindowedRows($('rows'), tableRow);
  const render = () => windowed.show(rows(table, $('q').value));
  $('q').addEventListener('input', render);
  $('retry').addEventListener('click', () => void connect(true));
  render();
  $('q').focus();
}

void connect();
