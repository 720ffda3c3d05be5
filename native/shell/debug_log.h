#pragma once
// The program's debug messages: GLib's log under the domain "Velmora". GLib's own handler shows
// them only when G_MESSAGES_DEBUG names the domain (or "all"); the program reads no variable of
// its own for it.

#include <string_view>

namespace velmora::shell {

inline constexpr const char* LOG_DOMAIN = "Velmora";

void debug(std::string_view message);

} // namespace velmora::shell
