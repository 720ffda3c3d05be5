#pragma once
// Shared by the storage tests: a fresh data directory per test, file helpers and builders.

#include "storage/catalog.h"

#include "../support/temp_dir.h"

#include <expected>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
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

// The names in a folder: what a save leaves behind (no temporary file once it is done).
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// While it lives, a write that would make a file longer than `bytes` fails with EFBIG, as on a
// full disk; it works for every user, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN); // the error, not the signal
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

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
