#pragma once
// What the build embeds for the shell (see CMakeLists.txt).

#include <string_view>

namespace velmora::shell {

// The page-side command entry point, run in the page's world of every top-level document.
extern const std::string_view ENTRY_POINT_JS;
// Its counterpart in the private script world, the only code that reaches the native handler.
extern const std::string_view PRIVATE_WORLD_JS;
// The window icon as PNG; empty when the build had none.
extern const std::string_view ICON_PNG;

} // namespace velmora::shell
