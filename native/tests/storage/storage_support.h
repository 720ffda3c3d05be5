#pragma once
// Shared by the storage tests: a fresh data directory per test, file helpers and builders.

#include "storage/catalog.h"

#include "../support/temp_dir.h"

#include <expected>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace velmora::support {

// The error text of a result, or "" when it succeeded.
template <class T> std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string() : result.error();
}

inline void write_text(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    ASSERT_TRUE(out.good()) << file;
}

inline std::optional<std::string> read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Variant variant(std::string sku, std::optional<std::int64_t> cents = 100,
                       std::string name = "", std::string stock = "") {
    return {.sku = std::move(sku),
            .name = std::move(name),
            .base_price_cents = cents,
            .stock = std::move(stock)};
}

inline Product product(std::string slug, std::vector<Variant> variants = {variant("SKU-1")},
                       std::string name = "Name", std::string category = "Category") {
    return {.slug = std::move(slug),
            .name = std::move(name),
            .category = std::move(category),
            .variants = std::move(variants)};
}

} // namespace velmora::support
