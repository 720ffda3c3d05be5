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
        stay,         // navigation: the load goes on in the window
        load,         // new window: load `url` in the window "main" instead
        hand_off,     // open `url` with the system's default handler; the load is cancelled
        cancel,       // nothing happens
        show_error,   // a failed load: load `url`, the error page that tells of the failure
        find_out_why, // a failed load: the handshake check finds out why `url` failed
    };
    Action action = Action::cancel;
    std::string url; // load, hand_off: the parsed address, serialised; show_error: the page's
    bool operator==(const Decision&) const = default;
};

// Stays when the URL is at the store site's origin, uses the shell's own asset scheme, or is
// exactly "about:blank". Otherwise a URL whose scheme is "http", "https", "mailto" or "tel" is
// handed off; anything else, and a URL that does not parse, is cancelled. The http form of the
// local origin (velmora.localhost) is served by nothing here: it is another site.
Decision navigation_decision(std::string_view url);

// A navigation of the web view as it starts, before its request is sent. The engine does not
// say whether it is the top-level document's or a frame's; the top-level document's private
// world reports its own link clicks and form submissions, and the engine's redirects tell whose
// load they redirect: those are the ones known to be the window's.
struct NavigationStart {
    enum class Kind { link, form, other };
    std::string_view url;
    Kind kind = Kind::other;
    // The top-level document's own: a link click or form submission it reported, or a redirect
    // of its load.
    bool from_top_document = false;
    // ... as the user's own click or key (not a script's, never a redirect).
    bool by_user = false;
};

// Only the window's own navigations are judged. One known to be the top-level document's is
// judged by navigation_decision before any request. Other http(s) navigations, which may be a
// frame's, go on: a top-level one is judged when its answer arrives or its load fails
// (load_failure.h). A navigation to another scheme is judged at once, and a hand-off to another
// program (mailto:, tel:) needs the top-level document's link clicked by the user; otherwise it
// is cancelled. "about:srcdoc" only ever names a frame's document and goes on. A data: link of
// the top-level document and the built-in PDF viewer's blob (its Save) go on, as downloads or to
// be judged at their answer.
Decision navigation_start_decision(const NavigationStart& start);

// Whether a request whose Referer is `referer` may have been sent by the window's own document at
// `window_url`: it names the window's origin, or there is none (a no-referrer policy). A frame
// of another site names its own.
bool may_be_the_windows_request(std::string_view referer, std::string_view window_url);

// The store site's own top-level document may ask for HTTP credentials in the window: true when
// both the asking origin and the address the window shows are at the store site's origin.
bool credentials_allowed(std::string_view asking_origin, std::string_view window_url);

// A page asked for a new window, which is always refused. A URL at the store site's origin is
// loaded in the window "main" instead. Any other URL is handed off or cancelled as above, and
// handed off only when the user asked for the window (`by_user`: a click or key): the engine does
// not say which frame asked, and no frame launches another program by itself.
Decision new_window_decision(std::string_view url, bool by_user);

} // namespace velmora::policy
