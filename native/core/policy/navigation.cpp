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

Decision hand_off_or_cancel(const url::Url& u) {
    if (std::ranges::find(EXTERNAL_SCHEMES, u.scheme) == EXTERNAL_SCHEMES.end()) return {};
    return {Decision::Action::hand_off, u.href()};
}

} // namespace

Decision navigation_decision(std::string_view url) {
    auto parsed = url::parse(url);
    if (!parsed) return {};
    if (in_window(*parsed)) return {Decision::Action::stay, {}};
    return hand_off_or_cancel(*parsed);
}

Decision new_window_decision(std::string_view url) {
    auto parsed = url::parse(url);
    if (!parsed) return {};
    if (at_site_origin(*parsed)) return {Decision::Action::load, parsed->href()};
    return hand_off_or_cancel(*parsed);
}

} // namespace velmora::policy
