#pragma once
// Closing the window asks first: the program's own question when the core has one
// (App::close_question: a download runs), with "Stay" and "Quit"; then the page. The window's close
// (its close button, Alt+F4, Quit) runs the page's beforeunload handlers through
// webkit_web_view_try_close; the window closes when the view agrees. A page that asks the user gets
// a question with "Stay" and "Leave"; a page that neither agrees nor asks within a few seconds does
// not keep the window open.

#include "app/app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

// Connect before anything else handles the window's delete-event: a close the page has not
// agreed to stops there.
void connect_page_close(GtkWindow* window, WebKitWebView* view, App& app);

} // namespace velmora::shell
