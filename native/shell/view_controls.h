#pragma once
// Browsing controls of the main window's web view: the history and loading keys and mouse
// buttons, and a thin line under the menu that shows a page's load.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

// Mouse buttons 8 and 9 go back and forward where there is history; the pointer over the page
// shows that it is busy while a top-level load runs. Returns the load-progress line for the
// caller to lay over the page's top edge.
GtkWidget* connect_view_controls(WebKitWebView* view);

// One step in the history, where there is one.
void go_back(WebKitWebView* view);
void go_forward(WebKitWebView* view);

// For the window's key handler, before the page sees the key: Alt+Left / Alt+Right and the
// keyboard's Back and Forward keys go back and forward where there is history, F5 reloads, Esc
// stops a load (and reaches the page when nothing loads). True when the key was taken.
bool handle_view_key(WebKitWebView* view, const GdkEventKey& key);

} // namespace velmora::shell
