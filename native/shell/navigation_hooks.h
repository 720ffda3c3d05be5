#pragma once
// The web view's navigation hooks: every navigation, answer, new-window request, failed
// top-level load, login prompt and permission request of the main window's web view, and the
// top-level document's own reports of its link clicks and form submissions, are turned into the
// inputs of the window's guard (guard/window_guard.h); these hooks carry out what it decides.
// The one `decide-policy` handler of the web view is here.

#include "guard/window_guard.h"
#include "runtime/platform.h"

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Connects the hooks; `guard` and `platform` outlive the web view.
void connect_navigation_hooks(WebKitWebView* view, guard::WindowGuard& guard, Platform& platform);

// Carries out a decision: hand_off opens the URL with the default handler, load and show_error
// load its address in the main window; stay and cancel do nothing here. True when the
// navigation goes on (stay).
bool carry_out(const policy::Decision& decision, Platform& platform);

} // namespace velmora::shell
