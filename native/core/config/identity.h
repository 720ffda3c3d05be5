#pragma once
// Who the program is. Fixed at build time; cmake/identity.cmake reads these lines, and refuses
// a VERSION_TEXT that is not major.minor.patch.

#include <string_view>

namespace velmora::config {

inline constexpr std::string_view PRODUCT_NAME = "Velmora";
inline constexpr std::string_view VERSION_TEXT = "1.0.0";
inline constexpr std::string_view IDENTIFIER = "tech.velmora.desktop";
inline constexpr std::string_view PACKAGE_NAME = "vlm-desktop";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Velmora desktop app";

} // namespace velmora::config
