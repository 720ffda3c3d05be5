#pragma once
// Lookup in the embedded asset table. Read-only; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::config {

struct Asset {
    std::string bytes;      // decompressed
    std::string media_type; // from the extension
};

// The asset at that absolute path ("/index.html", "/offline.css", "/offline.js", "/bridge.js"),
// or nothing.
std::optional<Asset> find_asset(std::string_view path);

} // namespace velmora::config
