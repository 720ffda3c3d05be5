#pragma once
// Where the main window may go. Every top-level navigation of the main window's web view is
// asked here first; a page's request for a new window is answered here too. Both decisions are
// stateless: each decides from its URL and the build-time constants alone.

#include "app/platform.h"

#include <string_view>

namespace velmora::policy {

// The four in-window tests alone, without hand-off: true when the URL is at the store site's
// origin, uses the shell's own asset scheme, is http at the local origin's host (any port), or
// is exactly "about:blank". For shells that must tell a frame's load from the window's own.
bool stays_in_window(std::string_view url);

// True when the navigation proceeds inside the window (stays_in_window). Otherwise the URL is
// handed to external_handoff and the answer is false.
// A URL that does not parse is cancelled and handed nowhere.
bool navigation_decision(std::string_view url, Platform& platform);

// Opens the URL with the system's default handler when its scheme is "http", "https", "mailto"
// or "tel"; does nothing for any other scheme or an unparsable URL. Errors are ignored.
void external_handoff(std::string_view url, Platform& platform);

// A page asked for a new window. A URL at the store site's origin is loaded in the window "main"
// instead (nothing happens when it is gone); any other URL goes to external_handoff. The caller
// always refuses the new window.
void new_window_decision(std::string_view url, Platform& platform);

} // namespace velmora::policy
