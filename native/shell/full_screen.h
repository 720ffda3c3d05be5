#pragma once
// Leaving full screen: Esc and F11 always take the window out of it, whoever put it there (a
// page's element full screen, or a saved state), so that full screen is never a trap. The main
// window's key handler asks is_leave_full_screen_key and calls leave_full_screen before anything
// else it binds to those keys (Esc stopping a load does its job only when this returns false).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

// True when `window` was full screen and now leaves it; a page's element full screen ends with
// it.
bool leave_full_screen(GtkWindow* window, WebKitWebView* view);

// Esc or F11 without a modifier.
bool is_leave_full_screen_key(const GdkEventKey& event);

} // namespace velmora::shell
