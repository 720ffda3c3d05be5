#pragma once
// Checking the products offered for the saved catalog: what is kept, what is dropped, and
// how the kept texts are clipped.

#include "storage/catalog.h"

#include <span>
#include <vector>

namespace velmora {

inline constexpr std::size_t max_slug_length = 120;
inline constexpr std::size_t max_sku_length = 64;
inline constexpr std::size_t max_variants = 60;
inline constexpr std::int64_t max_price_cents = 100'000'000;
inline constexpr std::size_t product_name_limit = 200;
inline constexpr std::size_t category_limit = 120;
inline constexpr std::size_t variant_name_limit = 160;
inline constexpr std::size_t stock_limit = 40;
inline constexpr std::size_t at_limit = 40;

// The offered products that pass the checks, in the order given, with their texts clipped
// and at most 60 variants each. Products with equal slugs are not merged here.
std::vector<Product> retain_offered(std::span<const Product> offered);

} // namespace velmora
