#pragma once
// Shared by the storage tests: a fresh data directory per test, file helpers and builders.

#include "storage/catalog.h"

#include <expected>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace velmora::testing {

// A data directory of its own, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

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

} // namespace velmora::testing
