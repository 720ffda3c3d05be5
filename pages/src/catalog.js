// Saved-catalog table: money formatting and the rows that a search keeps.

const usd = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });

// A base price in US cents as the table shows it; null means the price is given on request.
export function money(cents) {
  return cents == null ? 'On request' : usd.format(cents / 100);
}

// One row per variant of every saved product, in catalog order, kept when its SKU or part
// name contains the search text (trimmed, any letter case). Price and stock are not searched.
export function rows(products, search) {
  const query = search.trim().toLowerCase();
  const all = products.flatMap((product) =>
    product.variants.map((variant) => ({
      sku: variant.sku,
      part: variant.name ? `${product.name} — ${variant.name}` : product.name,
      price: money(variant.base_price_cents),
      stock: variant.stock || 'Unknown',
    })),
  );
  if (!query) return all;
  return all.filter(
    (row) => row.sku.toLowerCase().includes(query) || row.part.toLowerCase().includes(query),
  );
}
