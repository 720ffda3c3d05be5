#include "policy/navigation.h"

#include "config/addresses.h"
#include "config/urls.h"
#include "url/url.h"

#include <algorithm>
#include <array>

namespace velmora::policy {
namespace {

constexpr std::array<std::string_view, 4> EXTERNAL_SCHEMES = {"http", "https", "mailto", "tel"};

bool at_site_origin(const url::Url& u) {
    return u.origin() == config::site_url().origin();
}

bool in_window(const url::Url& u) {
    if (at_site_origin(u)) return true;
    if (u.scheme == config::LOCAL_SCHEME) return true;
    if (u.scheme == "http" && u.hostname() == config::LOCAL_HTTP_HOST) return true;
    return u.href() == "about:blank";
}

void hand_off(const url::Url& u, Platform& platform) {
    if (std::ranges::find(EXTERNAL_SCHEMES, u.scheme) == EXTERNAL_SCHEMES.end()) return;
    (void)platform.open_url(u.href());
}

} // namespace

bool stays_in_window(std::string_view url) {
    auto parsed = url::parse(url);
    return parsed && in_window(*parsed);
}

bool navigation_decision(std::string_view url, Platform& platform) {
    auto parsed = url::parse(url);
    if (!parsed) return false;
    if (in_window(*parsed)) return true;
    hand_off(*parsed, platform);
    return false;
}

void external_handoff(std::string_view url, Platform& platform) {
    if (auto parsed = url::parse(url)) hand_off(*parsed, platform);
}

void new_window_decision(std::string_view url, Platform& platform) {
    auto parsed = url::parse(url);
    if (!parsed) return;
    if (!at_site_origin(*parsed)) {
        hand_off(*parsed, platform);
        return;
    }
    if (Window* main = platform.find_window(config::MAIN_WINDOW))
        (void)main->navigate(parsed->href());
}

} // namespace velmora::policy
