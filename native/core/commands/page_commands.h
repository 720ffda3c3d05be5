#pragma once
// The page-command handler: the one function the shell calls for every page-command call that
// the access policy let through.

#include "app/app_state.h"
#include "app/platform.h"
#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::commands {

// The six command names, exactly as pages call them.
inline constexpr std::string_view COMMAND_NAMES[] = {
    "app_version", "scanner_mode", "open_offline", "cache_products", "cached_products", "notify",
};

// Runs the command `name` (matched exactly, case-sensitive) with the JSON object args_json.
// nullopt: the name is no command, and the shell rejects the call as unrecognised.
// Otherwise the JSON text of the result ("null" when the command has none), or the error text
// the page's call rejects with, unchanged. Argument errors name the argument and the command,
// and the command does not run. `caller` is the window whose web view made the call.
std::optional<Result<std::string>> handle_page_command(std::string_view name,
                                                       std::string_view args_json, Window& caller,
                                                       AppState& state, Platform& platform);

} // namespace velmora::commands
