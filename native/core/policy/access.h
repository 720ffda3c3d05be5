#pragma once
// Which page may call which page command. Each command's grant stands beside it in the command
// table (commands/page_commands.h); every page-command call is checked here before its command
// runs.

#include <string>
#include <string_view>

namespace velmora::policy {

// The pages in the window "main" that a command is granted to, by the program's two
// capabilities.
enum class Grant {
    local, // "local": the pages the shell serves at its local origin
    site,  // "site": those, and the store site's pages (SITE followed by "/*")
};

// True when a page at page_url in the window "main", the program's one window, may call a
// command with that grant. The page is local when its address is at the local origin this shell
// serves (its own asset scheme), remote otherwise; a remote page must match SITE followed by "/*".
bool page_may_call(Grant grant, std::string_view page_url);

// The text a refused call rejects with; it names the command.
std::string refusal_text(std::string_view command);

} // namespace velmora::policy
