#pragma once
// The web view's navigation hooks: every navigation, new-window request, failed top-level load,
// login prompt and permission request of the main window's web view is answered here, with the
// top-level document's own reports of its link clicks and form submissions. The decisions are
// the navigation policy's (policy/navigation.h, policy/load_failure.h); these hooks carry them out.

#include "policy/navigation.h"
#include "runtime/platform.h"

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Connects the hooks; `platform` outlives the web view.
void connect_navigation_hooks(WebKitWebView* view, Platform& platform);

// Carries out a decision: hand_off opens the URL with the default handler, load navigates the
// main window; stay and cancel do nothing here. True when the navigation goes on (stay).
bool carry_out(const policy::Decision& decision, Platform& platform);

} // namespace velmora::shell
