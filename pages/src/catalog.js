// Saved-catalog table: money formatting, the table's rows with their search keys, and the rows
// that a search keeps.

const usd = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });

// A base price in US cents as the table shows it; null means the price is given on request.
export function money(cents) {
  return cents == null ? 'On request' : usd.format(cents / 100);
}

// One row per variant of every saved product, in catalog order, with the lower-case texts a
// search looks in, made once for the life of the page. The price is formatted by `price` when
// the row is drawn: most rows of a large catalog never are.
export function tableRows(products) {
  const all = [];
  for (const product of products) {
    for (const variant of product.variants) {
      const part = variant.name ? `${product.name} — ${variant.name}` : product.name;
      all.push({
        sku: variant.sku,
        part,
        cents: variant.base_price_cents,
        stock: variant.stock || 'Unknown',
        skuKey: variant.sku.toLowerCase(),
        partKey: part.toLowerCase(),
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

// The table rows kept by a search: those whose SKU or part name contains the search text
// (trimmed, any letter case). Price and stock are not searched.
export function rows(table, search) {
  const query = search.trim().toLowerCase();
  if (!query) return table;
  return table.filter((row) => row.skuKey.includes(query) || row.partKey.includes(query));
}
