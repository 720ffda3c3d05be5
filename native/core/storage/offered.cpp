/*
 * Reduces offered products to what may be stored, keeping their order. Products and variants with
 * a bad slug, sku or price are dropped, while overlong display texts are clipped. Duplicates are
 * not looked for here.
 */
#include "storage/offered.h"

#include "text/clip.h"

#include <algorithm>

namespace velmora {
namespace {

// None of these characters needs a JSON escape, so a valid slug reads the same in the written
// text.
bool slug_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool sku_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Both alphabets are ASCII, so their length in characters is their length in bytes.
bool valid_slug(std::string_view s) {
    return !s.empty() && s.size() <= MAX_SLUG_LENGTH && std::ranges::all_of(s, slug_char);
}

bool valid_sku(std::string_view s) {
    return !s.empty() && s.size() <= MAX_SKU_LENGTH && std::ranges::all_of(s, sku_char);
}

// No price is valid, and both 0 and max_price_cents are within the range.
bool valid_price(const std::optional<std::int64_t>& cents) {
    return !cents || (*cents >= 0 && *cents <= max_price_cents);
}

} // namespace

std::vector<Product> retain_offered(std::span<const Product> offered) {
    std::vector<Product> retained;
    for (const Product& product : offered) {
        if (!valid_slug(product.slug)) continue;
        std::vector<Variant> variants;
        for (const Variant& variant : product.variants) {
            // Counts retained variants, so refused ones do not use up the limit.
            if (variants.size() == MAX_VARIANTS) break;
            if (!valid_sku(variant.sku) || !valid_price(variant.base_price_cents)) continue;
            variants.push_back({.sku = variant.sku,
                                .name = clip(variant.name, VARIANT_NAME_LIMIT),
                                .base_price_cents = variant.base_price_cents,
                                .stock = clip(variant.stock, STOCK_LIMIT)});
        }
        // Covers a product offered without variants as well as one whose variants were all
        // refused.
        if (variants.empty()) continue;
        retained.push_back({.slug = product.slug,
                            .name = clip(product.name, PRODUCT_NAME_LIMIT),
                            .category = clip(product.category, CATEGORY_LIMIT),
                            .variants = std::move(variants)});
    }
    return retained;
}

} // namespace velmora
