#include "policy/access.h"

#include "config/addresses.h"
#include "config/site.h"
#include "url/url.h"
#include "urlpattern/url_pattern.h"

#include <algorithm>
#include <optional>

namespace velmora::policy {
namespace {

// Whether the address is at the local origin this shell serves: its own asset scheme, with the
// host compared as written, as the shell answers only that one. The http form of the local origin
// is served by nothing here, so whatever answers there (any process listening on the loopback
// interface) is a remote page and gets no local grant.
bool is_local_page(const url::Url& page) {
    return page.scheme == config::LOCAL_SCHEME && page.hostname() == config::LOCAL_HOST &&
           !page.port;
}

// The remote patterns of the enforced table, each compiled once: the table is fixed, and
// compiling a pattern builds a regular expression for each of its components. A pattern that
// does not compile matches no page.
using CompiledPatterns = std::map<std::string, Result<urlpattern::UrlPattern>, std::less<>>;

const CompiledPatterns& compiled_patterns() {
    static const CompiledPatterns patterns = [] {
        CompiledPatterns compiled;
        for (const auto& [command, grants] : access_table()) {
            for (const Grant& grant : grants) {
                if (grant.kind == PageKind::remote && !compiled.contains(grant.url_pattern))
                    compiled.emplace(grant.url_pattern,
                                     urlpattern::UrlPattern::create(grant.url_pattern));
            }
        }
        return compiled;
    }();
    return patterns;
}

bool remote_match(const std::string& pattern, std::string_view page_url) {
    const auto compiled = compiled_patterns().find(pattern);
    if (compiled == compiled_patterns().end() || !compiled->second) return false;
    auto matched = compiled->second->test(page_url);
    return matched && *matched;
}

bool window_matches(const Grant& grant, std::string_view window_label) {
    return std::ranges::find(grant.windows, window_label) != grant.windows.end();
}

} // namespace

std::vector<Capability> capabilities() {
    const std::string main(config::MAIN_WINDOW);
    return {
        Capability{"local", {main}, {}, true, {}, {"app_version", "cached_products"}},
        Capability{"site",
                   {main},
                   {},
                   true,
                   {std::string(config::SITE) + "/*"},
                   {"app_version", "cache_products", "notify", "open_offline", "scanner_mode"}},
    };
}

AccessTable resolve(const std::vector<Capability>& capabilities) {
    AccessTable table;
    for (const auto& capability : capabilities) {
        for (const auto& command : capability.commands) {
            auto& grants = table[command];
            if (capability.local)
                grants.push_back({PageKind::local, {}, capability.windows, capability.name});
            for (const auto& pattern : capability.remote_urls)
                grants.push_back({PageKind::remote, pattern, capability.windows, capability.name});
        }
    }
    return table;
}

const AccessTable& access_table() {
    static const AccessTable table = resolve(capabilities());
    return table;
}

bool page_access_allowed(std::string_view command, std::string_view window_label,
                         std::string_view page_url) {
    auto entry = access_table().find(command);
    if (entry == access_table().end()) return false;
    auto page = url::parse(page_url);
    if (!page) return false;
    const PageKind kind = is_local_page(*page) ? PageKind::local : PageKind::remote;
    return std::ranges::any_of(entry->second, [&](const Grant& grant) {
        if (grant.kind != kind || !window_matches(grant, window_label)) return false;
        return kind == PageKind::local || remote_match(grant.url_pattern, page_url);
    });
}

std::string refusal_text(std::string_view command) {
    return "command `" + std::string(command) + "` is not allowed for this page";
}

} // namespace velmora::policy
