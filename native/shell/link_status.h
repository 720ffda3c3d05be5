#pragma once
// The address of the link under the pointer, at the window's lower edge over the page, as
// browsers show it; a link that leaves the window says where it opens (the core's words).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

// Returns the label for the caller to lay over the page; it follows the pointer's link and
// takes no input.
GtkWidget* connect_link_status(WebKitWebView* view);

} // namespace velmora::shell
