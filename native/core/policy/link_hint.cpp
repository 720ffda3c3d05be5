/*
 * Puts the navigation policy's decision on a link into words, as a prefix to its address.
 */
#include "policy/link_hint.h"

#include "policy/navigation.h"

namespace velmora::policy {

std::string link_hint(std::string_view url) {
    if (url.empty()) return {};
    const Decision decision = navigation_decision(url);
    if (decision.action != Decision::Action::hand_off) return std::string(url);
    // The scheme is tested on the serialised address, where it is lowercase, so "HTTPS:" counts
    // too.
    const bool web = decision.url.starts_with("http:") || decision.url.starts_with("https:");
    return (web ? "Opens in your browser: " : "Opens in another program: ") + std::string(url);
}

} // namespace velmora::policy
