#pragma once
// The asset table that the build generates from the built pages (see tools/embed.cpp).

#include <cstddef>
#include <string_view>

namespace velmora::config {

struct EmbeddedAsset {
    std::string_view key;        // absolute path at the local origin, e.g. "/index.html"
    std::string_view media_type; // by extension
    std::string_view brotli;     // the file, Brotli-compressed
    std::size_t size;            // its size once decompressed
};

// The start and offline page (index.html, offline.css, offline.js), the bridge script and the
// error page (error.html, error.js).
inline constexpr std::size_t EMBEDDED_ASSET_COUNT = 6;
extern const EmbeddedAsset EMBEDDED_ASSETS[EMBEDDED_ASSET_COUNT];
// CSP hash sources ('sha256-…') of the two scripts: "/bridge.js" first, "/offline.js" second.
extern const std::string_view SCRIPT_HASHES[2];
// The bridge script uncompressed, byte for byte equal to "/bridge.js"; injected into pages.
extern const std::string_view BRIDGE_SCRIPT;
// The page-command channel's two scripts (pages/src/entry_point.js, pages/src/private_world.js):
// the entry point in each top-level document's own world, its counterpart in a private world.
extern const std::string_view ENTRY_POINT_SCRIPT;
extern const std::string_view PRIVATE_WORLD_SCRIPT;
// The top-level document's reports of its own link clicks and form submissions, injected into a
// private world of its own.
extern const std::string_view NAVIGATION_REPORTS_SCRIPT;
// The developer profile document, packages/ui/brand/developer.json.
extern const std::string_view DEVELOPER_PROFILE;
// The window icon, native/icons/128x128.png.
extern const std::string_view ICON_PNG;

} // namespace velmora::config
