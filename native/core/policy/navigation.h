#pragma once
// Where the main window may go. Every top-level navigation of the main window's web view is
// asked here first, and so is a page's request for a new window. Both decisions are stateless:
// each decides from its URL and the build-time constants alone, and returns what to do; the
// shell carries it out.

#include <string>
#include <string_view>

namespace velmora::policy {

struct Decision {
    enum class Action {
        stay,     // navigation: the load goes on in the window
        load,     // new window: load `url` in the window "main" instead
        hand_off, // open `url` with the system's default handler; the load is cancelled
        cancel,   // nothing happens
    };
    Action action = Action::cancel;
    std::string url; // load and hand_off: the parsed address, serialised
    bool operator==(const Decision&) const = default;
};

// Stays when the URL is at the store site's origin, uses the shell's own asset scheme, is http
// at the local origin's host (any port), or is exactly "about:blank". Otherwise a URL whose
// scheme is "http", "https", "mailto" or "tel" is handed off; anything else, and a URL that does
// not parse, is cancelled.
Decision navigation_decision(std::string_view url);

// A page asked for a new window, which is always refused. A URL at the store site's origin is
// loaded in the window "main" instead; any other URL is handed off or cancelled as above.
Decision new_window_decision(std::string_view url);

} // namespace velmora::policy
