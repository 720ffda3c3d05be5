#pragma once
// The compact form of saved.json, the only form the program writes: no white space, members
// in the fixed order (Saved: at, items; Product: slug, name, category, variants; Variant: sku,
// name, base_price_cents, stock), base_price_cents always present.

#include "storage/catalog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

void append_product_json(std::string& out, const Product& product);
std::string product_json(const Product& product);
std::string saved_json(const Saved& saved);

// One product of a compact file: its text, and its slug as written between the quotes (the
// slug itself unless it holds a character that is written escaped).
struct CompactProduct {
    std::string_view slug;
    std::string_view json;
};

struct CompactCatalog {
    std::string_view at_json; // the `at` string with its quotes, as written
    std::vector<CompactProduct> items;
};

// Recognises a text that is byte for byte what saved_json() writes for some catalog, and
// only such a text (well-formed UTF-8 included); its parts point into `text`. Every text it
// accepts is a valid catalog document, so a product found here can be copied through as it
// stands. A long list of products is scanned in parts, on threads of their own.
std::optional<CompactCatalog> scan_compact(std::string_view text);

} // namespace velmora
