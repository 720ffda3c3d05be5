#pragma once
// Checking the products offered for the saved catalog: what is kept, what is dropped, and
// how the kept texts are clipped.

#include "storage/catalog.h"

#include <span>
#include <vector>

namespace velmora {

inline constexpr std::size_t MAX_SLUG_LENGTH = 120;
inline constexpr std::size_t MAX_SKU_LENGTH = 64;
inline constexpr std::size_t MAX_VARIANTS = 60;
inline constexpr std::int64_t max_price_cents = 100'000'000;
inline constexpr std::size_t PRODUCT_NAME_LIMIT = 200;
inline constexpr std::size_t CATEGORY_LIMIT = 120;
inline constexpr std::size_t VARIANT_NAME_LIMIT = 160;
inline constexpr std::size_t STOCK_LIMIT = 40;
inline constexpr std::size_t AT_LIMIT = 40;

// The offered products that pass the checks, in the order given, with their texts clipped
// and at most 60 variants each. Products with equal slugs are not merged here.
std::vector<Product> retain_offered(std::span<const Product> offered);

} // namespace velmora
