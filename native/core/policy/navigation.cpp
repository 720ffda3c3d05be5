/*
 * Sorts addresses into those the window shows, those the system's default handler opens and those
 * dropped. The entry points parse the URL first and share the same origin test, and a default
 * Decision means cancel.
 */
#include "policy/navigation.h"

#include "config/addresses.h"
#include "config/urls.h"
#include "download/download_policy.h"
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
    // Compares the whole serialised address, so "about:blank#x" does not count.
    return u.href() == "about:blank";
}

bool is_web(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

bool at_site(std::string_view url) {
    auto parsed = url::parse(url);
    return parsed && at_site_origin(*parsed);
}

Decision hand_off_or_cancel(const url::Url& u) {
    if (std::ranges::find(EXTERNAL_SCHEMES, u.scheme) == EXTERNAL_SCHEMES.end()) return {};
    return {Decision::Action::hand_off, u.href()};
}

} // namespace

Decision navigation_decision(std::string_view url) {
    auto parsed = url::parse(url);
    if (!parsed) return {};
    // Must precede the hand-off, as store addresses have a web scheme too and would otherwise
    // leave the window.
    if (in_window(*parsed)) return {Decision::Action::stay, {}};
    return hand_off_or_cancel(*parsed);
}

Decision navigation_start_decision(const NavigationStart& start) {
    using Kind = NavigationStart::Kind;
    if (start.url == "about:srcdoc") return {Decision::Action::stay, {}};
    auto parsed = url::parse(start.url);
    if (!parsed) return {};
    const bool top_link = start.from_top_document && start.kind == Kind::link;
    // The top-level document's own data: link, and the built-in PDF viewer's blob, go on: with
    // `download` they become downloads, which the download policy judges; otherwise the
    // window's document is judged when its answer arrives.
    if ((parsed->scheme == "data" && top_link) || start.url.starts_with(download::PDF_VIEWER_BLOB))
        return {Decision::Action::stay, {}};
    // A link in the top document to another site's https page is handed off here; the same address
    // with an unknown source stays for now.
    if (is_web(parsed->scheme))
        return start.from_top_document ? navigation_decision(start.url)
                                       : Decision{Decision::Action::stay, {}};
    Decision decision = navigation_decision(start.url);
    // Web schemes have returned above, so a hand-off here is mailto or tel. A mailto link clicked
    // by a script is cancelled, and so is a mailto form.
    if (decision.action == Decision::Action::hand_off && !(top_link && start.by_user)) return {};
    return decision;
}

bool may_be_the_windows_request(std::string_view referer, std::string_view window_url) {
    // A missing referer counts as a possible match, but one that does not parse does not.
    if (referer.empty()) return true;
    auto from = url::parse(referer), shown = url::parse(window_url);
    return from && shown && from->origin() == shown->origin();
}

bool credentials_allowed(std::string_view asking_origin, std::string_view window_url) {
    // Both tests are needed: the first refuses another site's frame inside a store page, the
    // second a store frame inside another page. An address that does not parse fails either.
    return at_site(asking_origin) && at_site(window_url);
}

Decision new_window_decision(std::string_view url, bool by_user) {
    auto parsed = url::parse(url);
    if (!parsed) return {};
    // Uses the site origin, not in_window, so local pages and about:blank are cancelled here even
    // for a user's click.
    if (at_site_origin(*parsed)) return {Decision::Action::load, parsed->href()};
    return by_user ? hand_off_or_cancel(*parsed) : Decision{};
}

} // namespace velmora::policy
