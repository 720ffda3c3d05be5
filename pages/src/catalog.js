// Saved-catalog table: money formatting, the table's rows with their search keys, and the rows
// that a search keeps.

let usd = null; // made on first use: the start page that goes on to the store never needs it

// A base price in US cents as the table shows it; null means the price is given on request.
export function money(cents) {
  if (cents == null) return 'On request';
  usd ??= new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });
  return usd.format(cents / 100);
}

// One row per variant of every saved product, in catalog order, with the lower-case text a
// search looks in (SKU and part name, a line break between them), made once for the life of the
// page; only the first `limit` of them when given. The price is formatted by `price` when the
// row is drawn: most rows of a large catalog never are.
export function tableRows(products, limit = Infinity) {
  const all = [];
  for (const product of products) {
    for (const variant of product.variants) {
      if (all.length === limit) return all;
      const part = variant.name ? `${product.name} — ${variant.name}` : product.name;
      all.push({
        sku: variant.sku,
        part,
        cents: variant.base_price_cents,
        stock: variant.stock || 'Unknown',
        key: `${variant.sku}\n${part}`.toLowerCase(),
      });
    }
  }
  return all;
}

// The price text of a table row, formatted on first use.
export function price(row) {
  row.price ??= money(row.cents);
  return row.price;
}

// How many recent searches keep their rows.
const KEPT_SEARCHES = 16;

// The rows of a table that a search keeps: those whose SKU or part name contains the search text
// (trimmed, any letter case). Price and stock are not searched. The rows' search texts are
// joined into one text, line breaks between them, so that a search is one indexOf per kept row
// over it; a query that contains an earlier one with few rows looks only through those, and
// recent searches keep their rows, so that typing on and erasing back cost little.
export class TableSearch {
  constructor(table) {
    this.table = table;
    this.text = table.map((row) => row.key).join('\n');
    // Row k's text begins at starts[k]; starts[table.length] is past the end.
    this.starts = new Int32Array(table.length + 1);
    let at = 0;
    table.forEach((row, k) => {
      this.starts[k] = at;
      at += row.key.length + 1;
    });
    this.starts[table.length] = at;
    this.recent = new Map(); // query -> rows kept, the latest last
  }

  rows(search) {
    const query = search.trim().toLowerCase();
    if (!query) return this.table;
    let kept = this.recent.get(query);
    if (kept) this.recent.delete(query);
    else kept = this.narrowed(query) ?? this.scan(query);
    this.recent.set(query, kept);
    if (this.recent.size > KEPT_SEARCHES) this.recent.delete(this.recent.keys().next().value);
    return kept;
  }

  // The rows of the recent search with the fewest rows whose query the new one contains, looked
  // through again; null when there is none with rows few enough to beat a scan.
  narrowed(query) {
    let fewest = null;
    for (const [earlier, kept] of this.recent) {
      if (query.includes(earlier) && (!fewest || kept.length < fewest.length)) fewest = kept;
    }
    if (!fewest || fewest.length * 4 > this.table.length) return null;
    return fewest.filter((row) => matches(row, query));
  }

  // All rows, one indexOf per row kept; a query with a line break in it is matched field by
  // field, since in the joined text it could span two.
  scan(query) {
    if (query.includes('\n')) return this.table.filter((row) => matches(row, query));
    const { text, starts, table } = this;
    const kept = [];
    let k = 0;
    for (let at = text.indexOf(query); at >= 0 && k < table.length; at = text.indexOf(query, starts[k])) {
      while (starts[k + 1] <= at) k++;
      kept.push(table[k++]);
    }
    return kept;
  }
}

// Whether the SKU or the part name of a row holds a lower-case query.
function matches(row, query) {
  if (!query.includes('\n')) return row.key.includes(query);
  return row.sku.toLowerCase().includes(query) || row.part.toLowerCase().includes(query);
}
