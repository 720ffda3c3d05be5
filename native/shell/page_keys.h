#pragma once
// Keys the page gives back after the focus has moved on. The web view sends each key press to
// the page and, when the page leaves it alone, dispatches the same event once more for the
// toolkit, after marking that the next press it gets is that one coming back. When the focus
// has left the view in between (Ctrl+Shift+F opened the find bar while the page still held
// the Ctrl), the event comes back to the new focus instead, and the mark stays: the next key
// typed on the page was dropped. Connected, the window hands such a key back to the view alone,
// which clears the mark, and the field that has the focus now does not get it either.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

// Connect before any other key handler of the window, so that a key coming back goes nowhere
// else.
void connect_page_keys(GtkWindow* window, WebKitWebView* view);

} // namespace velmora::shell
