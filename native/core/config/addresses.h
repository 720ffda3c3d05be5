#pragma once
// The local origin at which the shell serves the embedded pages, and the addresses built from
// it.

#include <string_view>

namespace velmora::config {

// The shell's own asset scheme: the form the shell serves here.
inline constexpr std::string_view LOCAL_SCHEME = "velmora";
inline constexpr std::string_view LOCAL_HOST = "app";
inline constexpr std::string_view LOCAL_ROOT = "velmora://app/";

// The start address: the offline page in its start role.
inline constexpr std::string_view START_ADDRESS = "velmora://app/index.html";
// Resolved against LOCAL_ROOT to give the offline URL.
inline constexpr std::string_view OFFLINE_REFERENCE = "index.html?offline";

// The label of the one window.
inline constexpr std::string_view MAIN_WINDOW = "main";

} // namespace velmora::config
