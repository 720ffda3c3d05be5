#pragma once
// Which page may call which page command. The program's two capabilities are plain data; they
// are resolved, in order, into one table of grants per command, and every page-command call is
// checked against that table before the handler runs.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::policy {

// A named grant of page commands to pages in some windows.
struct Capability {
    std::string name;
    std::vector<std::string> windows;     // window labels whose pages are covered
    std::vector<std::string> web_views;   // web view labels whose pages are covered
    bool local = false;                   // covers pages served at the local origin
    std::vector<std::string> remote_urls; // URL patterns of remote pages covered
    std::vector<std::string> commands;
    bool operator==(const Capability&) const = default;
};

enum class PageKind { local, remote };

// One entry of the resolved table: a page kind (with its URL pattern when remote), the window
// labels of its capability, and the capability it came from.
struct Grant {
    PageKind kind = PageKind::local;
    std::string url_pattern; // empty for a local grant
    std::vector<std::string> windows;
    std::string capability;
    bool operator==(const Grant&) const = default;
};

// Command name -> its grants, in the order the capabilities were resolved.
using AccessTable = std::map<std::string, std::vector<Grant>, std::less<>>;

// "local" then "site", as the build enables them.
std::vector<Capability> capabilities();
// Resolves capabilities in the given order into the per-command table.
AccessTable resolve(const std::vector<Capability>& capabilities);
// The table the program enforces: resolve(capabilities()).
const AccessTable& access_table();

// True when a page at page_url in the window labelled window_label may call the command.
// The page is local when its address is at the local origin this shell serves (its own asset
// scheme), remote otherwise; a name that is no page command has no grants.
bool page_access_allowed(std::string_view command, std::string_view window_label,
                         std::string_view page_url);

// The text a refused call rejects with; it names the command.
std::string refusal_text(std::string_view command);

} // namespace velmora::policy
