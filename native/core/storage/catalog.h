#pragma once
// saved.json: the saved catalog of products the user has looked at, newest first.

#include "base/result.h"

#include <simdjson.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Variant {
    std::string sku;
    std::string name;
    std::optional<std::int64_t> base_price_cents; // nullopt: price on request
    std::string stock;
    bool operator==(const Variant&) const = default;
};

struct Product {
    std::string slug;
    std::string name;
    std::string category;
    std::vector<Variant> variants;
    bool operator==(const Product&) const = default;
};

struct Saved {
    std::string at;
    std::vector<Product> items;
    bool operator==(const Saved&) const = default;
};

inline constexpr std::size_t MAX_OFFERED_PRODUCTS = 20;
inline constexpr std::size_t MAX_SAVED_PRODUCTS = 300;
// The largest saved.json that is read: the largest the program writes (300 products of 60
// variants, every text at its limit in four-byte characters) is under 22 MB, and a hand-indented
// copy of it has room besides. A larger file is no catalog and reads as none.
inline constexpr std::size_t SAVED_FILE_LIMIT = 32 * 1024 * 1024;

// Converts one product object by the member rules of the catalog (required members, JSON types,
// no listed member twice, base_price_cents a signed 64-bit integer or null or absent). Does not
// check or clip: that is part of saving. The error names the member, e.g. "category: missing",
// "variants[2].base_price_cents: not a signed 64-bit integer".
Result<Product> product_from_json(simdjson::dom::element element);

// Checks and clips the offered products, merges them in front of the saved ones, cuts the
// catalog to 300 products and replaces saved.json. More than 20
// offered products fail with "too many products" before anything is read. Other errors are
// the operating system's text for a failed write or rename.
Status save_products(const std::filesystem::path& data_dir, const std::vector<Product>& offered,
                     std::string_view at);

// The saved catalog; missing or unusable files read as the empty catalog. A save keeps an
// unusable saved.json as saved.json.damaged before it replaces it.
Saved read_saved(const std::filesystem::path& data_dir);

// The same catalog as compact JSON text, the object saved.json holds.
std::string read_saved_json(const std::filesystem::path& data_dir);

} // namespace velmora
